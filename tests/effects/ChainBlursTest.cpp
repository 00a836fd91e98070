// The blur classes without a catalogue path (spot, bubble and shape blur, soft glow): the passes
// they chain and what they do to a point of light.
#include "EffectRun.h"

using namespace QvTest;

namespace {
// These paths exist only as the temporary assets that the fixture writes.
constexpr const char* kSpot = "_Effect/_AssetStore/_Test/_SpotBlur";
constexpr const char* kBubble = "_Effect/_AssetStore/_Test/_BubbleBlur";
constexpr const char* kShape = "_Effect/_AssetStore/_Test/_ShapeBlur";
constexpr const char* kSoft = "_Effect/_AssetStore/_Test/_SoftGlow";
Pic Dot() {
    // The dot sits near the lower left corner, far from the spot centre at 0.8, 0.8, which is
    // about pixel 51 of 64.
    return Pic::Make(kSize, kSize, [](int x, int y) {
        return x >= 12 && x < 14 && y >= 12 && y < 14 ? glm::vec4(1.0f) : glm::vec4(0, 0, 0, 1);
    });
}
class ChainBlurTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        assets = std::make_unique<TempAssets>();
        // Both spot-type blurs share this text. It must begin with the brace, because substr(1)
        // cuts that off to put a Class entry in front.
        const std::string spot = R"({"Shader": "Quorvel/Effects/_SpotBlur", "Params": [
            {"Name": "_center", "Type": 1, "Vec2": {"x": 0.8, "y": 0.8}},
            {"Name": "_radius", "Type": 0, "Float": 0.1, "FloatMin": 0, "FloatMax": 1},
            {"Name": "_amount", "Type": 0, "Float": 24, "FloatMin": 0, "FloatMax": 100}]})";
        assets->Asset(kSpot, R"({"Class": "AESpotBlur", )" + spot.substr(1));
        assets->Asset(kBubble, R"({"Class": "AEBubbleBlur", )" + spot.substr(1));
        assets->Asset(kShape, R"({"Class": "AEShapeBlur", "Shader": "Quorvel/Effects/_ShapeBlur", "Params": [
            {"Name": "_angle", "Type": 0, "Float": 30, "FloatMin": -180, "FloatMax": 180},
            {"Name": "_length", "Type": 0, "Float": 10, "FloatMin": 0, "FloatMax": 100}]})");
        assets->Asset(kSoft, R"({"Class": "AESoftGlow", "Shader": "Quorvel/Effects/_SoftGlow", "Params": [
            {"Name": "_spread", "Type": 0, "Float": 8, "FloatMin": 0, "FloatMax": 50},
            {"Name": "_amount", "Type": 0, "Float": 1, "FloatMin": 0, "FloatMax": 1}]})");
    }
    void TearDown() override {
        // The temporary assets go before the base fixture is torn down, the reverse of the order
        // in SetUp.
        assets.reset();
        EffectTest::TearDown();
    }
    std::unique_ptr<TempAssets> assets;
};
} // namespace

TEST_F(ChainBlurTest, SpotAndBubbleBlursChainThreePassesThroughTwoBuffers) {
    for (const char* path : {kSpot, kBubble}) {
        SCOPED_TRACE(path);
        const Pic out = RunEffect(Effect(path), Dot());
        const auto lines = Lines(LastRun());
        // Gives the index of the first dump line containing the text, or -1 when there is none. As
        // p0 must be at least 0 and each later index larger than the one before, the checks prove
        // both that the passes exist and that they run in this order.
        auto at = [&](const std::string& s) {
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i].find(s) != std::string::npos) return static_cast<int>(i);
            return -1;
        };
        const int p0 = at("-> BufferA mat"), p1 = at("-> BufferB mat"), p2 = at("pass 2");
        EXPECT_GE(p0, 0) << LastRun();
        EXPECT_GT(p1, p0);
        EXPECT_GT(p2, p1);
        // The second buffer becomes the source only after the pass that fills it.
        EXPECT_GT(at("SetGlobalTexture _blur_source = BufferB"), p1);
        EXPECT_EQ(CountRun("ReleaseTemporaryRT Buffer"), 2);
        // The point lies far from the sharp spot: it spreads.
        EXPECT_GT(out.At(16, 12), 0);
        EXPECT_LT(out.At(12, 12), 255);
    }
}

TEST_F(ChainBlurTest, ShapeBlurRunsAtTheAngleAndAtRightAnglesToIt) {
    const Pic out = RunEffect(Effect(kShape), Dot());
    EXPECT_EQ(CountRun("SetGlobalFloat _angle2 = 30.000000"), 1) << LastRun();
    // The second direction is the first plus 90 degrees: 30 + 90 = 120.
    EXPECT_EQ(CountRun("SetGlobalFloat _angle2 = 120.000000"), 1);
    EXPECT_EQ(CountRun("ReleaseTemporaryRT Temp1"), 1);
    // A rectangle turned by 30 degrees: light along both directions, none far off them.
    EXPECT_GT(out.At(15, 14), 0);
    EXPECT_EQ(out.At(30, 30), 0);
}

TEST_F(ChainBlurTest, SoftGlowLightsAroundBrightPartsOnly) {
    const Pic out = RunEffect(Effect(kSoft), Dot());
    EXPECT_GT(out.At(16, 13), 0) << LastRun();
    EXPECT_EQ(out.At(50, 50), 0);
    // The glow is added without dimming the source, so the white dot stays at full value while its
    // surroundings gain light.
    EXPECT_EQ(out.At(12, 12), 255);
    EXPECT_EQ(CountRun("ReleaseTemporaryRT _bluredTex"), 1);
}
