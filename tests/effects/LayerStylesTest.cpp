// Layer styles: the one-blit asset, the version switch of the shadow, the passes per enabled
// style, the outline and shadow on a picture, and the glass style drawn by the compositor.
#include "EffectRun.h"

#include "model/params/PBool.h"
#include "props/effects/AEStyles.h"

using namespace QvTest;
using Quorvel::AE::AEStyles;

namespace {
constexpr const char* kStyles = "_Effect/_LayerStyles";
constexpr const char* kStyles2 = "_Effect/_LayerStyles2";
// A white disc of radius 8 on transparent.
Pic Disc() {
    return Pic::Make(kSize, kSize, [](int x, int y) {
        // The strict comparison makes x 25 to 39 the covered span on row 32, which the outline
        // samples below are measured from.
        return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 64 ? glm::vec4(1.0f) : glm::vec4(0.0f);
    });
}
// ASSERT_NE returns only from this helper, which is why it returns void. A missing key is reported
// by name, and the calling test carries on after it.
void Switch(DataEffect& e, const std::string& key, bool on) {
    auto p = e.Get<Quorvel::Data::PBool>(key);
    ASSERT_NE(p, nullptr) << key;
    p->SetBoolean(on);
}
} // namespace

TEST_F(EffectTest, TheOneBlitStyleDrawsOnceAndTakesNothing) {
    auto e = Effect(kStyles);
    Switch(*e, "_outline/_outline_enabled", true);
    const Pic out = RunEffect(e, Disc());
    EXPECT_EQ(CountRun("Blit"), 1) << LastRun();
    EXPECT_EQ(CountRun("GetTemporaryRT"), 0);
    // x 41 is two pixels past the disc's last one, so alpha there must come from a style and not
    // from the layer.
    EXPECT_GT(out.At(32 + 9, 32, 3), 120) << "the outline just outside the disc";
    // Rows count upwards, so y 24 lies below the centre. The point is 10 away from it, outside the
    // radius of 8. The mirrored side up and to the left is checked next and must stay empty.
    EXPECT_GT(out.At(32 + 6, 32 - 8, 3), 40) << "the shadow below right";
    EXPECT_EQ(out.At(32 - 12, 32 + 12, 3), 0);
}

TEST_F(EffectTest, OlderPropsBlurTheirShadowByTheFullRadius) {
    // The change falls between 1.8.0 and 1.8.1. Up to 1.8.0, and for a prop with no version at
    // all, a blur of 10 is used as it is with flag 1; from 1.8.1 on, the same 10 arrives as 4 with
    // flag -1.
    const std::tuple<std::optional<Engine::Serial::Version>, const char*, int> cases[] = {
        {std::nullopt, "10.000000", 1},
        {Engine::Serial::Version(1, 8, 0), "10.000000", 1},
        {Engine::Serial::Version(1, 8, 1), "4.000000", -1},
        {Engine::Serial::Version(2, 0), "4.000000", -1}};
    for (const auto& [version, radius, flag] : cases) {
        auto e = Effect(kStyles2);
        // The version has to be set before the run, since it decides which radius and flag are
        // recorded.
        e->OriVersion = version;
        SetValue(*e, "_shadow/_shadow_blur", 10.0f);
        RunEffect(e, Disc());
        EXPECT_EQ(CountRun(std::string("SetGlobalFloat _blur_amount = ") + radius), 1) << LastRun();
        EXPECT_EQ(CountRun("SetGlobalInt _old_version = " + std::to_string(flag)), 1);
    }
}

TEST_F(EffectTest, OnlyTheEnabledStylesTakeABufferAndAPass) {
    auto e = Effect(kStyles2);
    // Only these two styles are switched on by the test; the others keep the asset's defaults.
    // Passes 0 and 2 must not run, and _hdist must not be bound.
    Switch(*e, "_bevel/_bevel_enabled", true);
    Switch(*e, "_glow_inner/_glow_inner_enabled", true);
    RunEffect(e, Disc());
    EXPECT_EQ(CountRun("_LayerStyles2 pass 1"), 1) << LastRun();
    EXPECT_EQ(CountRun("_LayerStyles2 pass 3"), 1);
    EXPECT_EQ(CountRun("_LayerStyles2 pass 4"), 1);
    EXPECT_EQ(CountRun("_LayerStyles2 pass 0"), 0);
    EXPECT_EQ(CountRun("_LayerStyles2 pass 2"), 0);
    EXPECT_EQ(CountRun("SetGlobalTexture _xdist = xDistBuff"), 1);
    EXPECT_EQ(CountRun("SetGlobalTexture _rdist2 = rDistBuff2"), 1);
    EXPECT_EQ(CountRun("SetGlobalTexture _hdist"), 0);
    EXPECT_GE(CountRun("SetGlobalVector _resolution = (64,64,0,0)"), 1);
}

TEST_F(EffectTest, OutlineAndGlowLieAroundTheShape) {
    auto e = Effect(kStyles2);
    // The shadow is switched off so that any alpha outside the disc belongs to the outline alone.
    Switch(*e, "_shadow/_shadow_enabled", false);
    Switch(*e, "_outline/_outline_enabled", true);
    SetValue(*e, "_outline/_outline_size", 3.0f);
    const Pic out = RunEffect(e, Disc());
    // An outline of 3 around a radius of 8 reaches to about 11, so the sample 9 from the centre is
    // covered and the one 14 away is empty.
    EXPECT_GT(out.At(32 + 9, 32, 3), 200);
    EXPECT_EQ(out.At(32 + 14, 32, 3), 0);
    EXPECT_EQ(out.At(32, 32, 0), 255) << "the layer itself stays";
}

TEST_F(EffectTest, GlassStyleShowsWhatLiesBelowThroughTheLayer) {
    Fill(root, {1, 0, 0, 1}, "Below");
    // FillWith returns the effect, not the layer, so the blue layer is reached through Layer()
    // when it is placed.
    auto top = FillWith({0, 0, 1, 1}, kStyles2, "Top");
    Place(*top->Layer(), {0.5f, 0.5f}, {0.5f, 0.5f});
    Switch(*top, "_shadow/_shadow_enabled", false);
    Prepare();
    root->Draw(1.0f, false);
    // This draw without glass is the control: blue dominating at the centre proves the top layer
    // really covers the sampled pixel.
    EXPECT_GT(Pixel(Picture(), 32, 32)[2], 200) << "without glass the top layer covers";
    Switch(*top, "_glass/_glass_enabled", true);
    root->Draw(1.0f, false);
    auto glass = Pixel(Picture(), 32, 32);
    // The test compares red with blue and fixes no exact mix, so the glass may still tint what it
    // shows.
    EXPECT_GT(glass[0], glass[2]) << "the red below shows through the glass";
    top->Hided = true;
    root->Draw(1.0f, false);
    EXPECT_GT(Pixel(Picture(), 4, 4)[0], 200);
    // The glass switch is still on here, so the null result comes from Hided alone.
    std::vector<std::shared_ptr<Quorvel::Data::NData>> props{top};
    EXPECT_EQ(AEStyles::GlassProp(props), nullptr) << "a hidden style draws no glass";
}
