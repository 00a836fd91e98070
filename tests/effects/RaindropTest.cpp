// Raindrops: the passes and temporaries of each setting, and drops that bend the picture only
// where they sit.
#include "EffectRun.h"

#include "model/params/PBool.h"

using namespace QvTest;

namespace {
// Runs the raindrop effect on a striped picture. One test counts how many pixels the drops move,
// the other switches on both trails and looks for their passes. The CountRun checks refer to the
// latest RunEffect, so they must directly follow the run they describe.
constexpr const char* kRain = "_Effect/_AssetStore/_Nature/_RainDrops";
Pic Stripes() {
    // Bars three pixels wide, 0.1 then 0.9: a small shift across an edge changes a pixel by about
    // 204 levels, where a flat picture would hide it.
    return Pic::Make(kSize, kSize, [](int x, int) { return glm::vec4(glm::vec3((x / 3) % 2 ? 0.9f : 0.1f), 1.0f); });
}
} // namespace

TEST_F(EffectTest, RaindropsBendThePictureInsideTheDropsOnly) {
    auto e = Effect(kRain);
    SetValue(*e, "_density", 0.5f);
    const Pic in = Stripes();
    const Pic out = RunEffect(e, in);
    int changed = 0;
    // Compares the red byte of each pixel; a step of 30 or less does not count as bent.
    for (size_t i = 0; i < in.px.size(); i += 4) changed += std::abs(out.px[i] - in.px[i]) > 30;
    const int pixels = kSize * kSize;
    EXPECT_GT(changed, pixels / 50) << "drops bend the stripes";
    EXPECT_LT(changed, pixels * 3 / 4) << "between the drops the picture is clear";
    SetValue(*e, "_density", 0.0f);
    EXPECT_EQ(RunEffect(e, in).px, in.px) << "no drops, no change";
    // Trails off: one blit with pass 0; both trail targets are still taken and released.
    EXPECT_EQ(CountRun("_RainDrops pass 0"), 1) << LastRun();
    EXPECT_EQ(CountRun("GetTemporaryRT _rainTrailTex"), 1);
    EXPECT_EQ(CountRun("ReleaseTemporaryRT _rainTrailDistortMap"), 1);
}

TEST_F(EffectTest, RaindropTrailsAndGlassStageRunTheirPasses) {
    auto e = Effect(kRain);
    e->Get<Quorvel::Data::PBool>("_trail/_enable_trail")->SetBoolean(true);
    e->Get<Quorvel::Data::PBool>("_trail2/_enable_trail2")->SetBoolean(true);
    SetValue(*e, "_trail2/_strength2", 5.0f);
    RunEffect(e, Stripes());
    EXPECT_EQ(CountRun("_RainDrops pass 1"), 1) << LastRun();
    EXPECT_EQ(CountRun("_RainDrops pass 2"), 1);
    // The strength of 5 set above reaches the shader as 0.5.
    EXPECT_EQ(CountRun("SetGlobalFloat _glass_intensity = 0.500000"), 1);
    EXPECT_EQ(CountRun("layer_style_glass pass 1"), 1);
    EXPECT_EQ(CountRun("ReleaseTemporaryRT _glass_trail"), 1);
}
