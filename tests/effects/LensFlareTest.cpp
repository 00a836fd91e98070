// The lens flare: which parameter scales which element, where the light lands, and that the flare
// is drawn at the light and follows it.
#include "EffectRun.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "props/effects/AELensFlare.h"
#include "props/effects/LensFlareTemplates.h"

using namespace QvTest;
using Quorvel::AE::AELensFlare;

namespace {
constexpr const char* kSun = "_Fill/_LensFlare/_Sunburst";
Pic Black() {
    return Pic::Make(kSize, kSize, [](int, int) { return glm::vec4(0, 0, 0, 1); });
}
// The brightest pixel of the picture.
glm::ivec2 Peak(const Pic& p) {
    glm::ivec2 best(0);
    // Starting below zero lets the first pixel win even on a black picture, which then gives (0,
    // 0). Among equally bright pixels the first one in row order is kept.
    float v = -1.0f;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.Luma(x, y) > v) v = p.Luma(x, y), best = {x, y};
    return best;
}
// Gives null when the prop's effect is not a lens flare, which the asset test checks for each
// name.
AELensFlare* FlareOf(const std::shared_ptr<DataEffect>& e) { return dynamic_cast<AELensFlare*>(e->AE()); }
} // namespace

TEST(LensFlareRules, ElementScaleFollowsTheFirstMatchingSpriteRule) {
    // The order of the rules decides: _GlowStreak contains both glow and streak, and glow wins.
    // Case is ignored, as big_GLINT shows, the spelling steak counts as a glint, and a name such
    // as _ring that matches no rule falls back to _iris.
    struct Case {
        const char* sprite;
        const char* key;
    } cases[] = {{"_GlowStreak", "_glow"}, {"big_GLINT", "_glint"}, {"_steak2", "_glint"},
                 {"_Streak", "_streak"},   {"_ring", "_iris"},      {"", "_iris"}};
    for (const auto& c : cases) EXPECT_EQ(AELensFlare::ScaleKey(c.sprite), c.key) << c.sprite;
    // z and w hold one plus the size of a pixel: 1 + 1/1280 = 1.00078 and 1 + 1/720 = 1.00139.
    const glm::vec4 sp = AELensFlare::ScreenParams(1280, 720);
    EXPECT_FLOAT_EQ(sp.z, 1.0f + 1.0f / 1280.0f);
    EXPECT_FLOAT_EQ(sp.w, 1.0f + 1.0f / 720.0f);
}

TEST_F(EffectTest, LensFlareAssetsHaveTheirTemplateAndTheLightMapsToTheViewCentre) {
    // The names come from the template table, so a template without a matching asset fails here
    // under its own name.
    for (const auto& name : Quorvel::AE::LensFlareTemplates::FlareNames()) {
        auto e = Effect("_Fill/_LensFlare/" + name);
        auto* ae = FlareOf(e);
        ASSERT_NE(ae, nullptr) << name;
        ASSERT_NE(ae->Flare(), nullptr) << name;
        ASSERT_NE(ae->Batch(), nullptr) << name;
        EXPECT_FALSE(ae->Flare()->Elements.empty()) << name;
    }
    auto* ae = FlareOf(Effect(kSun));
    auto& cfg = Quorvel::ProjectConfig::Instance();
    // The mapping is tested at the project's resolution, not at the size of the test pictures.
    const float rw = static_cast<float>(cfg.ResWidth()), rh = static_cast<float>(cfg.ResHeight());
    // The height is passed before the width. Swapping them would go unnoticed only on a square
    // resolution.
    const glm::vec3 mid = ae->RTToWorld({rw / 2, rh / 2}, rh, rw);
    EXPECT_NEAR(mid.x, 0.0f, 1e-5f);
    EXPECT_NEAR(mid.y, 0.0f, 1e-5f);
    // The view is two units wide: the right edge is at x = 1.
    EXPECT_NEAR(ae->RTToWorld({rw, rh / 2}, rh, rw).x, 1.0f, 1e-5f);
}

TEST_F(EffectTest, LensFlareShinesAtTheLightAndMovesWithIt) {
    auto e = Effect(kSun);
    // The position is a fraction of the picture: 0.25 x 64 = 16 and 0.75 x 64 = 48, where the peak
    // is expected.
    SetVec2(*e, "_position", glm::vec2(0.25f, 0.75f));
    const Pic a = RunEffect(e, Black());
    glm::ivec2 p = Peak(a);
    EXPECT_NEAR(p.x, 16, 2) << LastRun();
    EXPECT_NEAR(p.y, 48, 2);
    EXPECT_GT(a.Luma(16, 48), 0.8f);
    EXPECT_EQ(CountRun("DrawMesh"), 1);
    EXPECT_EQ(CountRun("ReleaseTemporaryRT TempRT"), 1);
    // The flare's tint alpha is the tint's alpha times the brightness.
    SetValue(*e, "_brightness", 0.5f);
    RunEffect(e, Black());
    EXPECT_FLOAT_EQ(FlareOf(e)->Flare()->GlobalTint.a, 0.5f);
    EXPECT_FLOAT_EQ(FlareOf(e)->Flare()->LensPosition.z, 1.0f);
    // Full brightness is restored before the light moves. Otherwise the dimmer flare alone could
    // satisfy the later check that the old place has lost at least half its light.
    SetValue(*e, "_brightness", 1.0f);
    SetVec2(*e, "_position", glm::vec2(0.75f, 0.5f));
    const Pic b = RunEffect(e, Black());
    p = Peak(b);
    EXPECT_NEAR(p.x, 48, 2);
    EXPECT_NEAR(p.y, 32, 2);
    EXPECT_LT(b.Luma(16, 48), a.Luma(16, 48) * 0.5f) << "the light has left its old place";
    // No glow and no glint: the core is gone, the ghosts stay.
    SetValue(*e, "_glow", 0.0f);
    // The light is still at (48, 32), so this reads the flare's own centre with its two core
    // elements scaled to nothing.
    SetValue(*e, "_glint", 0.0f);
    EXPECT_LT(RunEffect(e, Black()).Luma(48, 32), 0.3f);
}

TEST_F(EffectTest, LensFlareThumbnailShowsTheFlareAloneOnBlack) {
    auto e = Effect(kSun);
    // The input is white on purpose: if the preview composited the layer, the corner at (63, 0)
    // would come out white instead of black.
    auto white = ToTexture(Pic::Make(kSize, kSize, [](int, int) { return glm::vec4(1.0f); }));
    auto preview = Engine::RenderTexture::Create(kSize, kSize);
    e->AE()->RenderToPreview(white, preview);
    const Pic out(kSize, kSize, preview->ReadRGBA8());
    EXPECT_EQ(out.At(63, 0), 0) << "the layer is not composited";
    EXPECT_EQ(out.At(63, 0, 3), 255);
    // The default position gives 0.3 x 64 = 19.2 and 0.7 x 64 = 44.8, hence the expected 19 and
    // 45.
    const glm::ivec2 p = Peak(out); // default light at (0.3, 0.7)
    EXPECT_NEAR(p.x, 19, 2);
    EXPECT_NEAR(p.y, 45, 2);
}
