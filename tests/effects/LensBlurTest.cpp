// The lens blur: the kernel shapes and radii, the pyramid, the level chosen by the budget, the
// thread-group variants, and that a point of light becomes the aperture's shape at the radius.
#include "EffectRun.h"

#include "props/effects/AELensBlur.h"

#include <cmath>

using namespace QvTest;
using Quorvel::AE::AELensBlur;

namespace {
constexpr const char* kLens = "_Effect/_AssetStore/_Blur/_LensBlur";
AELensBlur::KernelSettings Shape(int shape, float radius, float sides = 6.0f) {
    AELensBlur::KernelSettings s;
    s.shape = shape;
    s.radius = radius;
    s.sides = sides;
    return s;
}
int MaxOffset(const AELensBlur::Kernel& k) {
    int m = 0;
    for (int v : k.dirs) m = std::max(m, std::abs(v));
    return m;
}
} // namespace

TEST(LensBlurKernel, RadiusIsAFifthOfHalfTheLongerSideCappedAtSixty) {
    // 1920 x 1080, radius 1: R = 192, capped to 60, a polygon grid of 121 x 121.
    const auto big = AELensBlur::BuildKernel(Shape(0, 1.0f), 1920, 1080);
    EXPECT_LE(MaxOffset(big), 60);
    EXPECT_GE(MaxOffset(big), 30);
    EXPECT_LE(big.dirs.size(), static_cast<size_t>(AELensBlur::MAX_BUFFER));
    EXPECT_LE(AELensBlur::BuildKernel(Shape(0, 0.0f), 1920, 1080).dirs.size(), 2u) << "radius 0: a sample at most";
    // The circle with R = 1 has r = 0: one sample.
    EXPECT_EQ(AELensBlur::BuildKernel(Shape(1, 1.0f), 10, 10).dirs.size(), 2u);
    // A circle of r = 2: the 13 offsets within the radius.
    const auto circle = AELensBlur::BuildKernel(Shape(1, 1.0f), 30, 30); // R = 3, r = 2
    EXPECT_EQ(circle.bokehs.size(), 13u);
    for (size_t i = 0; i < circle.bokehs.size(); ++i)
        EXPECT_LE(circle.dirs[2 * i] * circle.dirs[2 * i] + circle.dirs[2 * i + 1] * circle.dirs[2 * i + 1], 4);
    EXPECT_GT(AELensBlur::BuildKernel(Shape(2, 0.5f), 200, 200).bokehs.size(), 10u) << "heart";
    EXPECT_GT(AELensBlur::BuildKernel(Shape(3, 1.0f), 400, 400).bokehs.size(), 10u) << "star";
    // Too few corners count as three (no endless fold, no division by zero).
    EXPECT_EQ(AELensBlur::BuildKernel(Shape(3, 0.5f, -2.0f), 200, 200).dirs,
              AELensBlur::BuildKernel(Shape(3, 0.5f, 3.0f), 200, 200).dirs);
    EXPECT_EQ(AELensBlur::BuildKernel(Shape(0, 0.5f, 0.0f), 200, 200).dirs,
              AELensBlur::BuildKernel(Shape(0, 0.5f, 3.0f), 200, 200).dirs);
}

TEST(LensBlurKernel, StarIsNegativeInsideItsPoints) {
    EXPECT_LT(AELensBlur::star({0.0f, 0.0f}, 10.0f, 5.0f, 5), 0.0f);
    EXPECT_LT(AELensBlur::star({0.0f, 9.0f}, 10.0f, 5.0f, 5), 0.0f) << "inside the tip on +y";
    EXPECT_GT(AELensBlur::star({0.0f, 11.0f}, 10.0f, 5.0f, 5), 0.0f);
    EXPECT_GT(AELensBlur::star({0.0f, -9.0f}, 10.0f, 5.0f, 5), 0.0f) << "between the two lower points";
}

TEST(LensBlurPyramid, LevelsAndVariants) {
    using V = std::vector<glm::ivec2>;
    EXPECT_EQ(AELensBlur::PyramidSizes(1920, 1080, 256), (V{{1920, 1080}, {960, 540}, {480, 270}, {456, 256}}));
    EXPECT_EQ(AELensBlur::PyramidSizes(1920, 1080, 128),
              (V{{1920, 1080}, {960, 540}, {480, 270}, {240, 136}, {230, 128}}));
    EXPECT_EQ(AELensBlur::SelectThreadCount(456, 256), 4);
    EXPECT_EQ(AELensBlur::SelectThreadCount(480, 270), 2);
    EXPECT_EQ(AELensBlur::SelectThreadCount(960, 544), 16);
    const V levels{{1920, 1080}, {960, 540}, {480, 270}, {456, 256}};
    EXPECT_EQ(AELensBlur::SelectLevel(2, levels, Shape(0, 1.0f)), 1) << "desktop: at most 960 wide";
    // The budget: radius 1 is too much work at every level, so the last one takes it; a small
    // radius fits at the first level that keeps pixels x samples within the budget.
    EXPECT_EQ(AELensBlur::SelectLevel(0, levels, Shape(0, 1.0f)), 3);
    const int level = AELensBlur::SelectLevel(0, levels, Shape(0, 0.1f));
    const auto& s = levels[static_cast<size_t>(level)];
    EXPECT_LE(static_cast<long long>(s.x) * s.y * (AELensBlur::BuildKernel(Shape(0, 0.1f), s.x, s.y).dirs.size() / 2),
              14745600LL);
    if (level > 0) {
        const auto& b = levels[static_cast<size_t>(level - 1)];
        EXPECT_GT(static_cast<long long>(b.x) * b.y *
                      (AELensBlur::BuildKernel(Shape(0, 0.1f), b.x, b.y).dirs.size() / 2),
                  14745600LL);
    }
}

TEST_F(EffectTest, LensBlurSpreadsAPointOverTheAperture) {
    auto e = Effect(kLens);
    SetValue(*e, "_shape", 1);     // circle
    SetValue(*e, "_radius", 1.0f); // R = trunc(0.2 x 32) = 6, r = 4
    const Pic dot = Pic::Make(kSize, kSize, [](int x, int y) {
        return x == 32 && y == 32 ? glm::vec4(1.0f) : glm::vec4(0, 0, 0, 1);
    });
    const Pic out = RunEffect(e, dot);
    EXPECT_EQ(CountRun("DispatchCompute LensBlur LensBlurAccum_16 4x4x49"), 1) << LastRun();
    EXPECT_EQ(CountRun("DispatchCompute LensBlur LensBlurAvg_16 4x4x1"), 1);
    // The light lands on the disc of radius 4 around the point, evenly, and nowhere else.
    EXPECT_GT(out.At(35, 32), 2);
    EXPECT_GT(out.At(32, 28), 2);
    EXPECT_NEAR(out.At(35, 32), out.At(32, 29), 2);
    EXPECT_EQ(out.At(38, 32), 0);
    EXPECT_EQ(out.At(32, 37), 0);
    EXPECT_LT(out.At(32, 32), 255);
    // Radius 0: a plain copy.
    SetValue(*e, "_radius", 0.0f);
    EXPECT_EQ(RunEffect(e, dot).px, dot.px);
}
