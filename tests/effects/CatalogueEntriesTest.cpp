// Effects whose classes came without a way to add them: each new-prop menu entry adds a prop of
// its class from the catalogue, and the effect changes the picture it is given.
#include "EffectRun.h"

#include "ops/OPNewProp.h"
#include "project/EffectPaths.h"
#include "props/effects/AEClassRegistry.h"
#include "props/effects/AssetEffect.h"

#include <typeinfo>

using namespace QvTest;

namespace {

// An opaque card of scrambled colours with a white streak on transparent black, placed `shift`
// pixels to the right: feedback effects see it move from frame to frame.
Pic Card(int shift) {
    return Pic::Make(kSize, kSize, [shift](int x, int y) {
        const int u = x - shift;
        if (u < 16 || u >= 44 || y < 16 || y >= 48) return glm::vec4(0.0f);
        if (y == 30 || y == 31) return glm::vec4(1.0f);
        const auto n = [&](int k) {
            return static_cast<float>((u * 73 + y * 151 + k * 89 + u * y * 7) % 256) / 255.0f;
        };
        return glm::vec4(n(0), n(1), n(2), 1.0f);
    });
}

int ChangedPixels(const Pic& a, const Pic& b) {
    int n = 0;
    for (size_t i = 0; i < a.px.size(); i += 4)
        for (size_t k = 0; k < 4; ++k)
            if (std::abs(int(a.px[i + k]) - int(b.px[i + k])) > 8) {
                ++n;
                break;
            }
    return n;
}

} // namespace

TEST_F(EffectTest, EachNewCatalogueEntryAddsItsEffectAndChangesThePicture) {
    struct Case {
        const char* menu;
        const char* effectClass;
    };
    const Case cases[] = {
        {"_NewProp/_AssetStore/_Stylize/_SDF", "AESDF"},
        {"_NewProp/_AssetStore/_Blur/_GlassBlur", "AEGlassBlur"},
        {"_NewProp/_AssetStore/_Blur/_ShapeBlur", "AEShapeBlur"},
        {"_NewProp/_AssetStore/_Blur/_SpotBlur", "AESpotBlur"},
        {"_NewProp/_AssetStore/_Blur/_BubbleBlur", "AEBubbleBlur"},
        {"_NewProp/_AssetStore/_Shine/_SoftGlow", "AESoftGlow"},
        {"_NewProp/_AssetStore/_Shine/_StarGlow", "AEStarGlow"},
        {"_NewProp/_AssetStore/_Stylize/_VHS", "AEVHS"},
        {"_NewProp/_AssetStore/_Stylize/_Echo", "AEEcho"},
        {"_NewProp/_AssetStore/_Nature/_TrailRipple", "AETrailRipple"},
        {"_NewProp/_AssetStore/_Nature/_RandomRipples", "AERandomRipples"},
        {"_NewProp/_AssetStore/_Stylize/_Grain", "AEGrain"},
        {"_NewProp/_AssetStore/_Stylize/_PixelSorting", "AEPixelSorting"},
        {"_NewProp/_AssetStore/_Stylize/_PixelSorting2", "AECPUPixelSorting"},
        {"_NewProp/_AssetStore/_Stylize/_PolyTrace", "AEPolyTrace"},
    };
    Quorvel::Ops::OPNewProp::SetEffectFactory(
        [](const std::string& path, Quorvel::Logic::Node& node) -> std::shared_ptr<Quorvel::Data::NData> {
            return DataEffect::Create(path, &node);
        });
    auto layer = Fill(root, {0, 0, 0, 1}, "L");
    Prepare();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        const std::string path = Quorvel::Ops::OPNewProp::EffectPathOfMenu(c.menu);
        EXPECT_TRUE(Quorvel::Project::EffectPaths::IsCurrent(path)) << path;
        Quorvel::Ops::OPNewProp op(layer, c.menu);
        op.Begin();
        auto effect = std::dynamic_pointer_cast<DataEffect>(op.Created());
        ASSERT_NE(effect, nullptr) << "the entry adds no effect";
        EXPECT_EQ(layer->Props->back(), effect);
        ASSERT_NE(effect->AE(), nullptr);
        const auto asset = Quorvel::AE::EffectAssets::Load(path);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->ClassName, c.effectClass);
        EXPECT_EQ(typeid(*effect->AE()), typeid(*Quorvel::AE::AEClassRegistry::Create(c.effectClass)));
        // A few frames of a moving card, as playback gives them; the last one must differ.
        Pic in, out;
        for (int frame = 0; frame < 4; ++frame) {
            layer->CCurTime = 0.25f * static_cast<float>(frame);
            in = Card(2 * frame);
            out = RunEffect(effect, in);
        }
        EXPECT_GT(ChangedPixels(in, out), kSize * kSize / 100) << "the effect leaves the picture as it was";
        layer->Props->pop_back();
    }
}
