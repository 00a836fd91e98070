// The distance-field generator and effect: the flood plan, the field sizes, distances within a
// pixel of the true ones, and the outline the effect draws at a distance.
#include "EffectRun.h"

#include "engine/gpu/ReadBack.h"
#include "props/effects/AESDF.h"

#include <cmath>

using namespace QvTest;
using Quorvel::AE::AESDF;
using Quorvel::AE::SDFTextureGenerator;

namespace {
constexpr const char* kSDF = "_Effect/_AssetStore/_Test/_SDF";
// With _offset 4 and _width 3 the outline covers distances 4 to 7 from a dot; the sample points at
// the end of the field test rest on these numbers, so change both together.
constexpr const char* kSDFAsset = R"({"Class": "AESDF", "Shader": "Quorvel/Effects/_SDF", "Params": [
  {"Name": "_color", "Type": 3, "Color": {"r": 1, "g": 0, "b": 0, "a": 1}},
  {"Name": "_offset", "Type": 0, "Float": 4, "FloatMin": 0, "FloatMax": 50},
  {"Name": "_width", "Type": 0, "Float": 3, "FloatMin": 0, "FloatMax": 50},
  {"Name": "_softness", "Type": 0, "Float": 0.5, "FloatMin": 0, "FloatMax": 10}]})";
// Two opaque dots on transparent, at (10, 12) and (50, 40).
Pic Dots() {
    return Pic::Make(kSize, kSize, [](int x, int y) {
        return (x == 10 && y == 12) || (x == 50 && y == 40) ? glm::vec4(1.0f) : glm::vec4(0.0f);
    });
}
} // namespace

TEST(SDFPlan, FloodStepsRunFromTheCoveringPowerOfTwoDownToOne) {
    // The first step is the smallest power of two that is not below the longer side: 1280 gives
    // 2048 and twelve steps, while 512 is a power of two already and gives ten. A single pixel
    // still gets one step of 1.
    EXPECT_EQ(SDFTextureGenerator::FloodSteps(1280, 720),
              (std::vector<int>{2048, 1024, 512, 256, 128, 64, 32, 16, 8, 4, 2, 1}));
    EXPECT_EQ(SDFTextureGenerator::FloodSteps(512, 512).size(), 10u);
    EXPECT_EQ(SDFTextureGenerator::FloodSteps(512, 512).front(), 512);
    EXPECT_EQ(SDFTextureGenerator::FloodSteps(1, 1), (std::vector<int>{1}));
}

TEST_F(EffectTest, SDFFieldIsWithinAPixelOfTheTrueDistance) {
    TempAssets assets;
    assets.Asset(kSDF, kSDFAsset);
    auto e = Effect(kSDF);
    auto* sdf = dynamic_cast<AESDF*>(e->AE());
    ASSERT_NE(sdf, nullptr);
    const Pic out = RunEffect(e, Dots());
    auto field = sdf->Generator()->sdfTexture();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Width(), kSize);
    // A 64-pixel field floods with steps 64, 32, 16, 8, 4, 2 and 1, hence seven dispatches.
    EXPECT_EQ(CountRun("DispatchCompute SDFTextureGeneratorCompute Flood 64x64x1"), 7) << LastRun();
    EXPECT_EQ(CountRun("DispatchCompute SDFTextureGeneratorCompute Seed 8x8x1"), 1);
    EXPECT_EQ(CountRun("DispatchCompute SDFTextureGeneratorCompute Dist 8x8x1"), 1);
    auto read = Engine::Texture2D::Create(kSize, kSize, Engine::TextureFormat::RGBA32F);
    ASSERT_TRUE(Engine::ReadBack::ReadPixels(field, *read));
    // The copy holds four floats a pixel, row by row, and the distance is in the first of them.
    const float* v = reinterpret_cast<const float*>(read->RawData().data());
    float worst = 0.0f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float truth = std::min(std::hypot(x - 10.0f, y - 12.0f), std::hypot(x - 50.0f, y - 40.0f));
            worst = std::max(worst, std::abs(v[(y * kSize + x) * 4] - truth));
        }
    EXPECT_LE(worst, 1.0f);
    // The outline: red from 4 to 7 pixels around each dot, nothing at 2 or 12.
    EXPECT_GT(out.At(15, 12, 3), 200);
    // (15, 12) is 5 pixels from the nearer dot, inside the band; (12, 12) is 2 away, short of it,
    // and (22, 12) is 12 away, past it.
    EXPECT_GT(out.At(15, 12, 0), 200);
    EXPECT_EQ(out.At(12, 12, 3), 0);
    EXPECT_EQ(out.At(22, 12, 3), 0);
    // Release drops the generator, so the field has to be read before this.
    sdf->Release();
    EXPECT_EQ(sdf->Generator(), nullptr);
}
