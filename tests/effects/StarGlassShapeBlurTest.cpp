// Star glow, glass blur and the shape-blur scatter: the streak directions and passes, the blur
// pyramid's sizes, and what each does to a point of light.
#include "EffectRun.h"

#include "props/effects/AEGlassBlur.h"
#include "props/effects/AEStarGlow.h"

using namespace QvTest;
using Quorvel::AE::AEGlassBlur;
using Quorvel::AE::AEStarGlow;

namespace {
constexpr const char* kStar = "_Effect/_AssetStore/_Test/_StarGlow";
constexpr const char* kGlass = "_Effect/_AssetStore/_Test/_GlassBlur";
constexpr const char* kShapeBlur = "_Effect/_AssetStore/_Test/_ShapeBlur";
// One white pixel on black. Alpha is 1 everywhere, so whatever a test reads away from (cx, cy) was
// put there by the effect.
Pic DotAt(int cx, int cy) {
    return Pic::Make(kSize, kSize,
                     [cx, cy](int x, int y) { return x == cx && y == cy ? glm::vec4(1.0f) : glm::vec4(0, 0, 0, 1); });
}
class StarGlassTest : public EffectTest {
protected:
    // The base fixture comes up first and the assets are written before a test makes its effect,
    // because the effect classes are named in these assets. TearDown undoes this in reverse.
    void SetUp() override {
        EffectTest::SetUp();
        assets = std::make_unique<TempAssets>();
        // The fraction in the default angle is deliberate test data: 45.9 and 45 would give
        // different directions, so the offsets checked below prove the truncation.
        assets->Asset(kStar, R"({"Class": "AEStarGlow", "Shader": "Quorvel/Effects/_StarGlow", "Params": [
            {"Name": "_blur", "Type": 0, "Float": 1, "FloatMin": 0, "FloatMax": 8},
            {"Name": "_streaks", "Type": 0, "Float": 4, "FloatMin": 0, "FloatMax": 16},
            {"Name": "_angle", "Type": 0, "Float": 45.9, "FloatMin": -360, "FloatMax": 360},
            {"Name": "_quality", "Type": 0, "Float": 4, "FloatMin": 1, "FloatMax": 8},
            {"Name": "_length", "Type": 0, "Float": 4, "FloatMin": 0, "FloatMax": 4},
            {"Name": "_threshold", "Type": 0, "Float": 0.5, "FloatMin": 0, "FloatMax": 1},
            {"Name": "_intensity", "Type": 0, "Float": 4, "FloatMin": 0, "FloatMax": 8}]})");
        assets->Asset(kGlass, R"({"Class": "AEGlassBlur", "Shader": "Quorvel/Effects/_GlassBlur",
            "ClassShaders": [{"Slot": "SeparableGlassBlur", "Shader": "Quorvel/Effects/GlassBlurSeparable"}],
            "Params": [
            {"Name": "_quality", "Type": 0, "Float": 1, "FloatMin": 0.1, "FloatMax": 1},
            {"Name": "_amount", "Type": 0, "Float": 1, "FloatMin": 0, "FloatMax": 1},
            {"Name": "_frost", "Type": 0, "Float": 0.5, "FloatMin": 0, "FloatMax": 1}]})");
        assets->Asset(kShapeBlur, R"({"Class": "AELensBlur", "Shader": "Quorvel/Effects/_LensBlur", "Params": [
            {"Name": "_radius", "Type": 0, "Float": 1, "FloatMin": 0, "FloatMax": 1},
            {"Name": "_shape", "Type": 4, "Float": 1, "Enums": ["_Polygon", "_Circle", "_Heart", "_Star"]},
            {"Name": "_intensity", "Type": 0, "Float": 0.01, "FloatMin": 0, "FloatMax": 0.1},
            {"Name": "_threshold", "Type": 1, "Vec2": {"x": 0.1, "y": 0.2}},
            {"Name": "_gain", "Type": 0, "Float": 10, "FloatMin": 0, "FloatMax": 10}]})");
    }
    void TearDown() override {
        assets.reset();
        EffectTest::TearDown();
    }
    std::unique_ptr<TempAssets> assets;
};
} // namespace

TEST(StarGlowSettings, WorkingSizeAndAttenuation) {
    struct Case {
        // The result is truncated: 100 / 3 gives 33 and 50 / 3 gives 16. A divisor of 0 or -4
        // leaves the size as it was, which also keeps zero out of the division.
        int divisor, w, h, ew, eh;
    } cases[] = {{2, 1280, 720, 640, 360}, {3, 100, 50, 33, 16}, {0, 64, 64, 64, 64}, {-4, 64, 32, 64, 32}};
    for (const auto& c : cases) {
        // WorkingSize changes its arguments in place, so it gets copies and the table stays
        // intact.
        int w = c.w, h = c.h;
        AEStarGlow::WorkingSize(c.divisor, w, h);
        EXPECT_EQ(w, c.ew) << c.divisor;
        EXPECT_EQ(h, c.eh) << c.divisor;
    }
    // An input of 4 stops at 0.99, below 1, and NaN gives 0 rather than spreading into the passes.
    EXPECT_FLOAT_EQ(AEStarGlow::Attenuation(4.0f), 0.99f);
    EXPECT_FLOAT_EQ(AEStarGlow::Attenuation(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(AEStarGlow::Attenuation(std::nanf("")), 0.0f);
}

TEST_F(StarGlassTest, StarGlowStreaksRunFromTheLightAlongEvenlySpreadDirections) {
    auto e = Effect(kStar);
    const Pic out = RunEffect(e, DotAt(32, 32));
    // 45.9 is taken as 45: directions 135, 225, 315 and 405 degrees, eight smear steps each.
    for (const char* v : {"_offset = (0.707107,0.707107,", "_offset = (-0.707107,0.707107,",
                          "_offset = (-0.707107,-0.707107,", "_offset = (0.707107,-0.707107,"})
        EXPECT_EQ(CountRun(v), 1) << v << "\n" << LastRun();
    // One smear pass per step and direction, so four streaks give 4 * kSteps; pass 3 then runs
    // once per streak.
    EXPECT_EQ(CountRun("pass 2"), 4 * AEStarGlow::kSteps);
    EXPECT_EQ(CountRun("pass 3"), 4);
    EXPECT_EQ(CountRun("SetGlobalFloat _attenuation = 0.990000"), 1);
    EXPECT_EQ(CountRun("ReleaseTemporaryRT _"), 4);
    // Light on the diagonals a few pixels out, none on the axes at the same distance.
    for (glm::ivec2 d : {glm::ivec2(3, 3), glm::ivec2(-3, 3), glm::ivec2(-3, -3), glm::ivec2(3, -3)})
        EXPECT_GT(out.At(32 + d.x, 32 + d.y), 8) << d.x << "," << d.y;
    // (36, 32) is 4 pixels from the light and the lit diagonal pixels are about 4.24 away, so the
    // dark axes come from direction and not from reach.
    EXPECT_EQ(out.At(36, 32), 0);
    EXPECT_EQ(out.At(32, 36), 0);
    // No streaks: only the bright-part and composite passes; the layer comes through.
    SetValue(*e, "_streaks", 0.0f);
    // The counts cover the latest run only, which is why pass 2 can be zero here after the many in
    // the first run. (35, 35) is a pixel the streaks lit before.
    const Pic none = RunEffect(e, DotAt(32, 32));
    EXPECT_EQ(CountRun("pass 2"), 0);
    EXPECT_EQ(CountRun("pass 1"), 1);
    EXPECT_EQ(CountRun("pass 4"), 1);
    EXPECT_EQ(none.At(35, 35), 0);
    EXPECT_EQ(none.At(32, 32), 255);
}

TEST(GlassBlurLevels, QualityScalesTheBaseLevel) {
    using A = std::array<glm::ivec2, AEGlassBlur::kLevels>;
    // Quality scales the first level and each later one is half the level before, rounded down:
    // 1080 * 0.5 = 540, then 270, 135 and 67.
    EXPECT_EQ(AEGlassBlur::LevelSizes(1920, 1080, 0.5f), (A{{{960, 540}, {480, 270}, {240, 135}, {120, 67}}}));
    // 8 * 0.25 = 2, then 1; further halving would reach 0, so sizes stop at 1. A NaN quality ends
    // at the same floor on every level.
    EXPECT_EQ(AEGlassBlur::LevelSizes(8, 8, 0.25f), (A{{{2, 2}, {1, 1}, {1, 1}, {1, 1}}}));
    EXPECT_EQ(AEGlassBlur::LevelSizes(64, 64, std::nanf("")), (A{{{1, 1}, {1, 1}, {1, 1}, {1, 1}}}));
}

TEST_F(StarGlassTest, GlassBlurBlursEveryLevelFromTheLayerAndCombinesThem) {
    const Pic out = RunEffect(Effect(kGlass), DotAt(32, 32));
    for (int j = 0; j < AEGlassBlur::kLevels; ++j) {
        // Each level has its own temporary, and it must be both bound for the combining pass and
        // released once; a missing release would show here by level number.
        const std::string grab = "_Grab" + std::to_string(j) + "_Temp1";
        EXPECT_EQ(CountRun("SetGlobalTexture _GrabBlurTexture_" + std::to_string(j) + " = " + grab), 1) << LastRun();
        EXPECT_EQ(CountRun("ReleaseTemporaryRT " + grab), 1);
    }
    // A separable blur takes one pass per axis, hence two offset vectors for each level.
    EXPECT_EQ(CountRun("SetGlobalVector offsets"), 2 * AEGlassBlur::kLevels);
    // The point spreads into its neighbours and loses its peak.
    EXPECT_GT(out.At(33, 32), 0);
    EXPECT_GT(out.At(32, 34), 0);
    EXPECT_LT(out.At(32, 32), 128);
}

TEST_F(StarGlassTest, ShapeBlurScattersEvenlyWithoutTheHighlightBoost) {
    // A dim and a bright point: the lens blur's gain would make the bright disc denser; the shape
    // blur prints both discs at their own level.
    const Pic two = Pic::Make(kSize, kSize, [](int x, int y) {
        if (x == 16 && y == 32) return glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
        if (x == 48 && y == 32) return glm::vec4(1.0f);
        return glm::vec4(0, 0, 0, 1);
    });
    // The points sit 32 columns apart, and each disc is read two pixels right of its centre: 18 =
    // 16 + 2 and 50 = 48 + 2.
    const Pic out = RunEffect(Effect(kShapeBlur), two);
    EXPECT_EQ(CountRun("DispatchCompute ShapeBlur LensBlurAccum_16"), 1) << LastRun();
    // The trailing space ends the match at the whole name, so a longer name beginning with
    // LensBlur is not counted.
    EXPECT_EQ(CountRun("DispatchCompute LensBlur "), 0);
    EXPECT_GT(out.At(18, 32), 0);
    EXPECT_GT(out.At(50, 32), 0);
    // The inputs are 0.5 and 1.0, so an even scatter keeps the ratio at 2. The margin of 3 allows
    // for 8-bit rounding, which doubling the dimmer value enlarges.
    EXPECT_NEAR(out.At(50, 32), 2 * out.At(18, 32), 3);
}
