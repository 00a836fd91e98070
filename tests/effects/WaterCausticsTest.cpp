// Water caustics: the grid sizes, wave limits and light direction, the channel switch, and that
// the pattern is a pure function of time made of bright lines on the water colour.
#include "EffectRun.h"

#include "engine/mesh/Mesh.h"
#include "model/params/PBool.h"
#include "props/effects/AEWaterCaustics.h"

#include <cmath>

using namespace QvTest;
using Quorvel::AE::AEWaterCaustics;

namespace {
constexpr const char* kCaustics = "_Fill/_Procedural/_WaterCaustics";

// The spread of luma over the picture (max - min) in 0..255.
int Spread(const Pic& p) {
    // The limits start reversed so that the first pixel sets both. Only channel 1, green, is read
    // as the measure of brightness.
    int lo = 255, hi = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) lo = std::min(lo, p.At(x, y, 1)), hi = std::max(hi, p.At(x, y, 1));
    return hi - lo;
}

class WaterCausticsTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        layer = Fill(root, {0, 0, 0, 1}, "L");
        Prepare();
        // The effect is bound to the layer but not added to its property list; the tests run it
        // directly through RunEffect.
        effect = std::make_shared<DataEffect>(kCaustics, layer.get());
        caustics = dynamic_cast<AEWaterCaustics*>(effect->AE());
        ASSERT_NE(caustics, nullptr);
        // Option 0 is the smallest grid, and the vertex counts expected below, 75 * 75, depend on
        // it.
        SetValue(*effect, "_more/_resolution", 0); // a 64 grid
    }
    Pic At(float t) {
        // The time is set on the layer before the run because the pattern follows the layer's
        // clock.
        layer->CCurTime = t;
        return RunEffect(effect, Pic::Make(kSize, kSize, [](int, int) { return glm::vec4(0, 0, 0, 1); }));
    }
    std::shared_ptr<NodeFill> layer;
    std::shared_ptr<DataEffect> effect;
    // Points into `effect`, which owns the object, so it is valid only as long as that is.
    AEWaterCaustics* caustics = nullptr;
};
} // namespace

TEST(WaterCausticsPlan, GridSizesMarginsAndWaveLimits) {
    // The options do not grow evenly, and anything outside 0 to 6 falls back to 256.
    const std::pair<float, int> sizes[] = {{0, 64},  {1, 96},  {2, 128}, {3, 160}, {4, 256},
                                           {5, 320}, {6, 512}, {7, 256}, {-1, 256}};
    for (auto [option, res] : sizes) EXPECT_EQ(AEWaterCaustics::ResolutionFor(option), res) << option;
    EXPECT_EQ(AEWaterCaustics::Margin(64), 5);
    // A row has the grid's cells, a margin on both sides and one closing vertex: 64 + 2 * 5 + 1 =
    // 75.
    EXPECT_EQ(AEWaterCaustics::RowVertices(64), 75);
    EXPECT_EQ(AEWaterCaustics::RowVertices(512), 593);

    // The constructor limits its input: 40 becomes 20, -1 becomes 0 and 9 becomes 4. The direction
    // wraps instead, 190 - 360 = -170.
    AEWaterCaustics::Wave w(true, 40.0f, -1.0f, 9.0f, 0.3f, 190.0f);
    EXPECT_EQ(w.m_density, 20.0f);
    EXPECT_EQ(w.m_height, 0.0f);
    EXPECT_EQ(w.m_fluctuation, 4.0f);
    EXPECT_FLOAT_EQ(w.m_direction, -170.0f);
    // The range includes -180 but not 180, so both 180 and -540 come out as -180.
    w.SetDirection(180.0f);
    EXPECT_FLOAT_EQ(w.m_direction, -180.0f);
    w.SetDirection(-540.0f);
    EXPECT_FLOAT_EQ(w.m_direction, -180.0f);
    AEWaterCaustics fresh;
    ASSERT_EQ(fresh.m_waves.size(), 2u);
    EXPECT_FLOAT_EQ(fresh.m_waves[0].m_density, 7.3f);
    EXPECT_FLOAT_EQ(fresh.m_waves[1].m_direction, -60.0f);
}

TEST(WaterCausticsPlan, LightPointsDownAndAHorizontalLightIsBentDown) {
    const glm::vec3 down = AEWaterCaustics::LightDirection(0.0f, 0.0f);
    EXPECT_NEAR(down.z, 1.0f, 1e-6f); // straight into the water
    EXPECT_NEAR(glm::length(glm::vec2(down)), 0.0f, 1e-6f);
    // At 90 degrees the downward part would be 0 and the light would never reach the bottom; it is
    // raised to about 0.01, while the horizontal length stays near 1.
    const glm::vec3 flat = AEWaterCaustics::LightDirection(90.0f, 1.0f);
    EXPECT_GT(flat.z, 0.0f);
    EXPECT_NEAR(flat.z, 0.01f, 1e-3f);
    EXPECT_NEAR(std::hypot(flat.x, flat.y), 1.0f, 1e-3f);
}

TEST_F(WaterCausticsTest, ThePatternIsBrightLinesOnWaterAndAFunctionOfTime) {
    const Pic a = At(1.0f);
    EXPECT_GT(Spread(a), 60) << "bright lines over the darker water";
    // Another time is drawn in between, so the match that follows cannot come from a kept picture,
    // and a state carried over between draws would show.
    At(2.5f);
    EXPECT_EQ(At(1.0f).px, a.px) << "the same time gives the same picture";
    EXPECT_GT(MaxDiff(At(1.5f).px, a.px), 40);
    ASSERT_NE(caustics->Output(), nullptr);
    EXPECT_EQ(caustics->Output()->Width(), 2 * kSize) << "the full render size";
    ASSERT_NE(caustics->GridMesh(), nullptr);
    EXPECT_EQ(caustics->GridMesh()->VertexCount(), 75 * 75);
    EXPECT_EQ(CountRun("SetGlobalTexture _WaterCausticsTex"), 1);
}

TEST_F(WaterCausticsTest, WithoutWavesTheWaterIsEven) {
    // Both default waves must be off; one alone would still bend the light into lines.
    effect->Get<Quorvel::Data::PBool>("_wave1/_enable")->SetBoolean(false);
    effect->Get<Quorvel::Data::PBool>("_wave2/_enable")->SetBoolean(false);
    EXPECT_LE(Spread(At(1.0f)), 3);
}

TEST_F(WaterCausticsTest, ChromaticAberrationAboveAThresholdSwitchesToThreeChannels) {
    // 0.0001 still counts as no aberration and 0.0002 does not, so the switch lies just above the
    // lower value.
    SetValue(*effect, "_color/_chromaticaberration", 0.0001f);
    At(1.0f);
    EXPECT_EQ(caustics->Channels(), 1);
    SetValue(*effect, "_color/_chromaticaberration", 0.0002f);
    const Pic rgb = At(1.0f);
    EXPECT_EQ(caustics->Channels(), 3);
    // Each channel has its own copy of the grid: 3 * 5625 = 16875 vertices.
    EXPECT_EQ(caustics->GridMesh()->VertexCount(), 3 * 75 * 75);
    EXPECT_GT(Spread(rgb), 60);
    caustics->Release();
    EXPECT_EQ(caustics->Output(), nullptr);
    EXPECT_EQ(caustics->GridMesh(), nullptr);
}
