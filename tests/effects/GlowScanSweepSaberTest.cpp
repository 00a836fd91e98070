// Glow scan, light sweep and saber edge: the globals and passes they record, and what each does
// to a picture (the scan glows only where its band is, the sweep lights only the band on the
// layer, the saber glows around the layer and leaves it untouched behind it).
#include "EffectRun.h"

#include "model/params/PBool.h"
#include "props/effects/AEGlowScan.h"

using namespace QvTest;

namespace {
constexpr const char* kScan = "_Effect/_AssetStore/_Shine/_GlowScan";
constexpr const char* kSweep = "_Effect/_AssetStore/_Shine/_LightSweep";
constexpr const char* kSaber = "_Effect/_AssetStore/_Nature/_SaberEdge";

// Two bright squares on black: one at x 4..12, one at x 44..52.
Pic TwoSquares() {
    // Both squares are 8 x 8 and equally bright, so a difference in their glow can only come from
    // where the band is.
    return Pic::Make(kSize, kSize, [](int x, int y) {
        const bool row = y >= 28 && y < 36;
        return row && ((x >= 4 && x < 12) || (x >= 44 && x < 52)) ? glm::vec4(1.0f) : glm::vec4(0, 0, 0, 1);
    });
}
// A white disc of radius 10 on transparent.
Pic Disc() {
    return Pic::Make(kSize, kSize, [](int x, int y) {
        // The comparison is strict, so on row 32 the disc covers x 23 to 41; a pixel exactly 10
        // away is already transparent.
        return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 100 ? glm::vec4(1.0f) : glm::vec4(0.0f);
    });
}
} // namespace

TEST(GlowScanThreshold, RunsFromTheThresholdToATenthOfTheRadiusAbove) {
    // A tenth of the radius 2 is 0.2, so the range runs from 0.6 to 0.8. The vectors are compared
    // exactly, without a tolerance.
    EXPECT_EQ(Quorvel::AE::AEGlowScan::Threshold(0.6f, 2.0f), glm::vec2(0.6f, 0.6f + 0.2f));
}

TEST_F(EffectTest, GlowScanGlowsOnlyWhereItsBandIs) {
    // The effect is built on a layer the test holds itself, because the band's place depends on
    // that layer's CCurTime. The picture being glowed is the one given to RunEffect.
    auto layer = Fill(root, {0, 0, 0, 1}, "L");
    auto e = std::make_shared<DataEffect>(kScan, layer.get());
    SetValue(*e, "_threshold", 0.6f);
    SetValue(*e, "_radius", 2.0f);
    SetValue(*e, "_width", 0.3f);
    layer->CCurTime = 0.5f; // speed 0.5: the band's head at 0.1 of the width
    const Pic out = RunEffect(e, TwoSquares());
    // The same threshold 0.6 and radius 2 as in the test above, now seen as the global the run
    // records.
    EXPECT_EQ(CountRun("SetGlobalVector _BloomThreshold = (0.6,0.8,0,0)"), 1) << LastRun();
    EXPECT_GE(CountRun("SetGlobalInt _channel = 2"), 1);
    EXPECT_EQ(CountRun("_GlowScan pass 3"), 1);
    EXPECT_EQ(CountRun("_GlowScan pass 4"), 0);
    // The left square ends at x 11 and the right one starts at x 44. The dark sample at 42 is
    // closer to its square than the lit one at 14, so distance cannot explain why it stays dark.
    EXPECT_GT(out.At(14, 32), 15) << "beside the square in the band";
    EXPECT_LE(out.At(42, 32), 2) << "beside the square outside the band";

    // Smoothing adds pass 4, which reads the blurred picture as _SourceTex with _OriTex set as
    // well. The blurred target must be released within the same run.
    e->Get<Quorvel::Data::PBool>("_smooth/_smooth")->SetBoolean(true);
    RunEffect(e, TwoSquares());
    EXPECT_EQ(CountRun("_GlowScan pass 4"), 1) << LastRun();
    EXPECT_EQ(CountRun("SetGlobalTexture _OriTex"), 1);
    EXPECT_EQ(CountRun("SetGlobalTexture _SourceTex = _bluredTex"), 1);
    EXPECT_EQ(CountRun("ReleaseTemporaryRT _bluredTex"), 1);
}

TEST_F(EffectTest, LightSweepLightsTheLayerOnlyUnderItsBand) {
    auto layer = Fill(root, {0, 0, 0, 1}, "L");
    auto e = std::make_shared<DataEffect>(kSweep, layer.get());
    SetValue(*e, "_angle", 0.0f);
    SetValue(*e, "_speed", 0.5f);
    layer->CCurTime = 1.0f; // head at 0.5 of the width
    // A grey of 0.3 is stored as 0.3 x 255 = 76.5, rounded to 77, which leaves room for the sweep
    // to brighten it without clipping.
    const Pic grey = Pic::Make(kSize, kSize, [](int, int) { return glm::vec4(0.3f, 0.3f, 0.3f, 1.0f); });
    const Pic out = RunEffect(e, grey);
    // The head is at 0.5 x 64 = 32, so x 32 must gain more than 40 levels, while x 5 and x 60 lie
    // clear of the band and keep 77 within rounding.
    EXPECT_GT(out.At(32, 20), 77 + 40);
    EXPECT_NEAR(out.At(5, 20), 77, 1);
    EXPECT_NEAR(out.At(60, 20), 77, 1);
    EXPECT_EQ(CountRun("SetGlobalVector _resolution = (64,64,0,0)"), 1) << "the current size, not the full one";
    EXPECT_EQ(CountRun("GetTemporaryRT DistBuff 64x64"), 1);
    EXPECT_EQ(CountRun("SetGlobalFloat _power"), 1) << "the prop's own parameter, written by the host";
}

TEST_F(EffectTest, LightSweepWithoutIntensityTakesOneAndTheNegatedEdgePower) {
    TempAssets assets;
    // This replacement asset has no _intensity parameter, so the value 1 checked below cannot come
    // from the prop. Its _power default of 3 must reach the shader as -3.
    assets.Asset(kSweep, R"({"Class": "AELightSweep", "Shader": "Quorvel/Effects/_LightSweep", "Params": [
        {"Name": "_power", "Group": "_edge", "Type": 0, "Float": 3, "FloatMin": 0, "FloatMax": 5}]})");
    RunEffect(Effect(kSweep), Disc());
    EXPECT_EQ(CountRun("SetGlobalFloat _intensity = 1.000000"), 1) << LastRun();
    EXPECT_EQ(CountRun("SetGlobalFloat _power = -3.000000"), 1);
}

TEST_F(EffectTest, SaberEdgeGlowsAroundTheLayerAndBehindItLeavesTheLayerAlone) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        auto e = Effect(kSaber);
        SetValue(*e, "_blend_mode", static_cast<float>(mode));
        SetValue(*e, "_spread", 8.0f);
        const Pic out = RunEffect(e, Disc());
        // x 45 is four pixels past the disc's last one at 41, well within the spread of 8.
        EXPECT_GT(out.At(32 + 13, 32, 3), 20) << "a halo outside the disc";
        EXPECT_GT(out.At(32 + 13, 32, 2), out.At(32 + 13, 32, 0)) << "in the saber's colour";
        // The corner sample is about 40 pixels from the centre, 30 beyond the disc's edge, so a
        // spread of 8 must not reach it.
        EXPECT_EQ(out.At(4, 4, 3), 0);
        // Mode 1 puts the glow behind the layer: the centre stays opaque white, and the run takes
        // one extra target that it has to give back.
        if (mode == 1) {
            ExpectPixelNear(std::vector<int>{out.At(32, 32, 0), out.At(32, 32, 1), out.At(32, 32, 2),
                                             out.At(32, 32, 3)},
                            {255, 255, 255, 255}, 1);
            EXPECT_EQ(CountRun("GetTemporaryRT _tempTarget"), 1);
            EXPECT_EQ(CountRun("ReleaseTemporaryRT _tempTarget"), 1);
        }
        // One release is expected on each turn of the loop, so the counts cover the latest run and
        // do not add up across modes.
        EXPECT_EQ(CountRun("ReleaseTemporaryRT _bluredTex"), 1);
    }
}
