// The bloom glow: its pyramid plan, the passes and targets it records, the shader it picks, and
// that only what is brighter than the threshold glows.
#include "EffectRun.h"

#include "model/params/PBool.h"
#include "props/effects/AEGlow.h"

using namespace QvTest;
using Quorvel::AE::AEGlow;

namespace {
constexpr const char* kGlow = "_Effect/_AssetStore/_Shine/_Glow";

struct PlanCase {
    int w, h;
    float scattering;
    int steps;
    float spread;
};
} // namespace

TEST(GlowPlan, StepsAndSpreadFollowTheRenderSizeAndScattering) {
    const PlanCase cases[] = {
        {1920, 1080, 7.0f, 6, 1.407f},
        {1920, 1080, 20.0f, 9, 1.407f}, // counts as 10
        {1280, 720, 1.0f, 1, 0.5f},
        {720, 1280, 7.0f, 6, 0.822f}, // portrait: the scale comes from the height, log2(640)
        {1920, 1080, -4.0f, 1, 0.5f}, // counts as 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " " << c.scattering);
        const auto p = AEGlow::PrepareScattering(c.scattering, AEGlow::Scale(c.w, c.h));
        EXPECT_EQ(p.iterations, c.steps);
        EXPECT_NEAR(p.spread, c.spread, 0.001f);
    }
    EXPECT_NEAR(AEGlow::Scale(1920, 1080), 9.907f, 0.001f);
}

TEST_F(EffectTest, GlowPyramidLevelsAreHalvingsOfHalfTheRenderSize) {
    auto e = Effect(kGlow);
    auto* glow = dynamic_cast<AEGlow*>(e->AE());
    ASSERT_NE(glow, nullptr);
    SetValue(*e, "_BloomScattering", 7.0f);
    Quorvel::Renderer::RenderManager::BeginRender();
    glow->UpdateRenderBuffers(1920, 1080);
    const std::string dump = Quorvel::Renderer::RenderManager::SharedCommandBuffer->Dump();
    Quorvel::Renderer::RenderManager::BeginRender();
    ASSERT_EQ(glow->BloomIterations(), 6);
    const char* sizes[] = {"960x540", "480x270", "240x135", "120x67", "60x33", "30x16", "15x8"};
    for (int i = 0; i <= 6; ++i)
        EXPECT_NE(dump.find("GetTemporaryRT _down_sample" + std::to_string(i) + " " + sizes[i]), std::string::npos)
            << dump;
    EXPECT_NE(dump.find("SetGlobalFloat _BloomSpread = 1.4068"), std::string::npos) << dump;
    // Entry i holds the size of the next smaller level; the last one is "_up_sample5"'s.
    ASSERT_EQ(glow->Levels().size(), 7u);
    EXPECT_EQ(glow->Levels()[0].Width, 480);
    EXPECT_EQ(glow->Levels()[5].Width, 15);
    EXPECT_EQ(glow->Levels()[5].Height, 8);
    SetValue(*e, "_BloomScattering", 20.0f);
    Quorvel::Renderer::RenderManager::BeginRender();
    glow->UpdateRenderBuffers(1920, 1080);
    Quorvel::Renderer::RenderManager::BeginRender();
    EXPECT_EQ(glow->BloomIterations(), 9);
    EXPECT_EQ(glow->Levels().back().Width, 1);
    EXPECT_EQ(glow->Levels().back().Height, 1);
}

TEST_F(EffectTest, GlowLightsOnlyWhatIsAboveItsThreshold) {
    // A dim square (0.4) on the left and a bright one (0.95) on the right, on black.
    const Pic card = Pic::Make(kSize, kSize, [](int x, int y) {
        const bool row = y >= 24 && y < 40;
        const float v = row && x >= 8 && x < 20 ? 0.4f : row && x >= 44 && x < 56 ? 0.95f : 0.0f;
        return glm::vec4(glm::vec3(v), 1.0f);
    });
    auto e = Effect(kGlow);
    SetVec2(*e, "_BloomThreshold", {0.6f, 0.7f});
    SetValue(*e, "_BloomIntensity", 2.0f);
    const Pic out = RunEffect(e, card);
    // Beside the bright square the black turns grey; beside the dim one it stays black.
    EXPECT_GT(out.At(41, 32), 20) << LastRun();
    EXPECT_LE(out.At(23, 32), 2);
    EXPECT_NEAR(out.At(14, 32), 102, 2); // the dim square itself is untouched
    EXPECT_EQ(out.At(4, 4), 0);
    // 64 x 64 previewed: level 0 is 32 x 32, scattering 7 makes 2 steps, "_up_sample0" is 16 x 16.
    EXPECT_EQ(CountRun("GetTemporaryRT _down_sample0 32x32"), 1);
    EXPECT_EQ(CountRun("GetTemporaryRT _down_sample2 8x8"), 1);
    EXPECT_EQ(CountRun("GetTemporaryRT _up_sample0 16x16"), 1);
    EXPECT_EQ(CountRun("mat Quorvel/Effects/_Glow pass 1"), 2);
    EXPECT_EQ(CountRun("mat Quorvel/Effects/_Glow pass 2"), 2);
    EXPECT_EQ(CountRun("mat Quorvel/Effects/_Glow pass 3"), 1);
    EXPECT_EQ(CountRun("ReleaseTemporaryRT _up_sample0"), 0);
}

TEST_F(EffectTest, GlowKeepingAlphaDrawsEveryPassWithTheOldShader) {
    const Pic dot = Pic::Make(kSize, kSize, [](int x, int y) {
        return std::abs(x - 32) < 6 && std::abs(y - 32) < 6 ? glm::vec4(1.0f) : glm::vec4(0.0f);
    });
    auto e = Effect(kGlow);
    const Pic spread = RunEffect(e, dot);
    EXPECT_GT(spread.At(24, 32, 3), 10) << "the glow lights the transparent surroundings";
    e->Get<Quorvel::Data::PBool>("_preserve_alpha")->SetBoolean(true);
    const Pic kept = RunEffect(e, dot);
    EXPECT_EQ(CountRun("mat Quorvel/Effects/_GlowOld"), 1 + 2 + 2 + 1) << LastRun();
    EXPECT_EQ(CountRun("mat Quorvel/Effects/_Glow "), 0);
    EXPECT_EQ(kept.At(24, 32, 3), 0);
    EXPECT_EQ(kept.At(32, 32, 3), 255);
}
