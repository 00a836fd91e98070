// The ripple: the profile it picks, the globals it sends, its baked default wave, and that the
// wave reaches as far as its front has travelled and no further.
#include "EffectRun.h"

#include "props/effects/AERipple.h"

#include <cmath>

using namespace QvTest;
using Quorvel::AE::AERipple;

namespace {
constexpr const char* kRipple = "_Effect/_AssetStore/_Nature/_Ripple";
Pic Stripes() {
    return Pic::Make(kSize, kSize, [](int x, int) { return glm::vec4(glm::vec3((x / 2) % 2 ? 0.8f : 0.2f), 1.0f); });
}
// The largest distance from the centre (in picture heights) at which a pixel differs.
float Reach(const Pic& a, const Pic& b) {
    float r = -1.0f;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (std::abs(a.At(x, y) - b.At(x, y)) > 2)
                r = std::max(r, std::hypot((x + 0.5f) / a.w - 0.5f, (y + 0.5f) / a.h - 0.5f));
    return r;
}
} // namespace

TEST(RippleProfile, CountPicksTheFirstSecondOrThirdProfile) {
    const std::pair<float, int> cases[] = {{1.0f, 0}, {1.7f, 0},  {2.0f, 1},     {2.9f, 1}, {3.0f, 2},
                                           {0.0f, 2}, {-1.0f, 2}, {INFINITY, 2}, {NAN, 2}};
    for (auto [count, want] : cases) EXPECT_EQ(AERipple::ProfileFor(count), want) << count;
}

TEST(RippleProfile, TheDefaultCurvePassesThroughItsKeys) {
    const auto c = AERipple::DefaultWaveform();
    ASSERT_EQ(c.Keys.size(), 11u);
    for (const auto& k : c.Keys) EXPECT_NEAR(c.Evaluate(k.time), k.value, 1e-6f) << k.time;
    EXPECT_FLOAT_EQ(c.Evaluate(-1.0f), 0.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(2.0f), 0.5f);
    // Flat tangents: between 0.05 (1) and 0.15 (0.1) the curve falls through the midpoint value.
    EXPECT_NEAR(c.Evaluate(0.1f), 0.55f, 1e-5f);
}

TEST_F(EffectTest, RippleBakesItsProfilesAndSendsTheAspect) {
    SetResolution(2 * QvTest::kW, 2 * QvTest::kH); // 16:9
    auto e = Effect(kRipple);
    auto* ripple = dynamic_cast<AERipple*>(e->AE());
    ASSERT_NE(ripple, nullptr);
    auto profile = ripple->Profile(2);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->Width(), 2048);
    std::uint8_t px[4];
    profile->GetPixel32(0, 0, px);
    EXPECT_EQ(px[3], 128);
    profile->GetPixel32(102, 0, px); // 0.05 of the width: the first crest
    EXPECT_GE(px[3], 254);
    SetVec2(*e, "_position", {0.25f, 0.5f});
    SetValue(*e, "_strength", 0.7f);
    SetValue(*e, "_count", 1.0f);
    RunEffect(e, Pic::Make(QvTest::kW, QvTest::kH, [](int, int) { return glm::vec4(1.0f); }));
    EXPECT_EQ(CountRun("SetGlobalVector _Drop1 = (0.444444,0.5,0,0)"), 1) << LastRun();
    EXPECT_EQ(CountRun("SetGlobalVector _Params1 = (1.77778,1,1,0)"), 1);
    EXPECT_EQ(CountRun("SetGlobalVector _Params2 = (1,0.5625,0.7,0.3)"), 1);
    EXPECT_EQ(CountRun("SetGlobalTexture _GradTex = ripple_wave0"), 1);
    ripple->Release();
    EXPECT_EQ(ripple->Profile(0), nullptr);
}

TEST_F(EffectTest, RippleReachesAsFarAsItsFrontHasTravelled) {
    auto layer = Fill(root, {0, 0, 0, 1}, "L");
    auto e = std::make_shared<DataEffect>(kRipple, layer.get());
    SetValue(*e, "_speed", 0.4f);
    SetValue(*e, "_ring_width", 0.3f);
    const Pic in = Stripes();
    layer->CCurTime = 0.0f;
    EXPECT_LT(Reach(RunEffect(e, in), in), 0.03f) << "no wave before it starts";
    layer->CCurTime = 0.5f; // front at 0.2
    const float early = Reach(RunEffect(e, in), in);
    EXPECT_GT(early, 0.1f);
    EXPECT_LE(early, 0.22f);
    layer->CCurTime = 1.0f; // front at 0.4
    const float later = Reach(RunEffect(e, in), in);
    EXPECT_GT(later, 0.3f);
    EXPECT_LE(later, 0.42f);
}
