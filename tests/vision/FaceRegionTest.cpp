#include "vision/face/FaceRegion.h"

#include <gtest/gtest.h>

using namespace Quorvel::Data;

namespace {

glm::vec2 Apply(const glm::mat4& m, glm::vec2 p) { return glm::vec2(m * glm::vec4(p, 0.0f, 1.0f)); }

void ExpectNear(glm::vec2 got, glm::vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
}

FaceDetection Detection(glm::vec2 centre, float size) {
    FaceDetection d;
    d.center = centre;
    d.extent = {size, size};
    d.nose = centre + glm::vec2(0.0f, 0.01f); // straight above the mouth
    d.mouth = centre - glm::vec2(0.0f, 0.01f);
    d.score = 0.9f;
    return d;
}

TEST(FaceRegion, BoxesAndCropMatrices) {
    const BoundingBox box(0.2f, 0.3f, 0.6f, 0.9f);
    ExpectNear(Apply(box.CropMatrix(), {0.0f, 0.0f}), {0.2f, 0.3f});
    ExpectNear(Apply(box.CropMatrix(), {1.0f, 1.0f}), {0.6f, 0.9f});
    ExpectNear(Apply(MathUtil::ZRotateAtCenter(0.7f), {0.5f, 0.5f}), {0.5f, 0.5f});
    ExpectNear(Apply(MathUtil::ZRotateAtCenter(1.5707964f), {1.0f, 0.5f}), {0.5f, 1.0f});
    ExpectNear(Apply(MathUtil::HorizontalFlip(), {0.25f, 0.4f}), {0.75f, 0.4f});
    EXPECT_FLOAT_EQ(BoundingBox::CalculateIOU(box, box), 1.0f);
    EXPECT_FLOAT_EQ(BoundingBox::CalculateIOU(box, BoundingBox(0.7f, 0.3f, 0.9f, 0.9f)), 0.0f);
    EXPECT_TRUE(BoundingBox().IsZero());
    // Padding: same centre, 1.5 times the longer side, square.
    const BoundingBox padded = FaceRegion::Padded(BoundingBox(0.4f, 0.4f, 0.6f, 0.5f));
    ExpectNear(padded.Min, {0.35f, 0.3f});
    ExpectNear(padded.Max, {0.65f, 0.6f});
}

TEST(FaceRegion, OneEuroFilterSettlesAndIgnoresZeroSteps) {
    FloatFilter f(1.3f, 1.5f);
    const FloatFilter same = f.Next(5.0f, 0.0f);
    EXPECT_EQ(same.X, 0.0f);
    EXPECT_EQ(same.D, 0.0f);
    for (int i = 0; i < 300; ++i) f = f.Next(2.0f, 1.0f / 30.0f);
    EXPECT_NEAR(f.Value(), 2.0f, 1e-4f);
    EXPECT_NEAR(f.D, 0.0f, 1e-3f);
    // The 4-vector filter uses one cutoff from the derivative's whole length.
    Float4Filter g(2.0f, 1.5f);
    g = g.Next(glm::vec4(1.0f, 0.0f, 0.0f, 0.0f), 1.0f / 30.0f);
    EXPECT_GT(g.X.x, 0.0f);
    EXPECT_EQ(g.X.y, 0.0f);
}

TEST(FaceRegion, DetectionsReaimTheCropOnlyWhenTheFaceJumped) {
    // Detections of extent 0.25 give padded squares of side 0.375; shifting by a quarter of that
    // gives an overlap of 0.6, by a third exactly 0.5.
    struct Case {
        float shift;
        bool reaimed;
    } cases[] = {{0.09375f, false}, {0.125f, true}};
    for (const auto& c : cases) {
        FaceRegion region;
        region.TryUpdateWithDetection(Detection({0.5f, 0.5f}, 0.25f)); // a new region takes any detection
        EXPECT_EQ(region.RotationMatrix(), glm::mat4(1.0f));           // nose above the mouth: upright
        ExpectNear(Apply(region.CropMatrix(), {0.0f, 0.0f}), {0.3125f, 0.3125f});
        const glm::mat4 before = region.CropMatrix();
        region.TryUpdateWithDetection(Detection({0.5f + c.shift, 0.5f}, 0.25f));
        EXPECT_EQ(region.CropMatrix() != before, c.reaimed) << c.shift;
    }
}

TEST(FaceRegion, StepFollowsTheLandmarksAndTheEyeCropIsFlipped) {
    FaceRegion region;
    region.TryUpdateWithDetection(Detection({0.5f, 0.5f}, 0.25f));
    // A tilted up vector turns the crop; repeated steps settle on the landmarks' padded box.
    for (int i = 0; i < 200; ++i) region.Step(BoundingBox(0.4f, 0.4f, 0.6f, 0.6f), {-1.0f, 1.0f}, 1.0f / 30.0f);
    ExpectNear(region.FilteredBox().Min, {0.35f, 0.35f});
    const glm::vec2 turned = Apply(region.RotationMatrix(), {1.0f, 0.5f});
    ExpectNear(turned, Apply(MathUtil::ZRotateAtCenter(0.7853982f), {1.0f, 0.5f}));

    EyeRegion left(false), right(true);
    left.Update({0.4f, 0.5f}, {0.5f, 0.5f}, glm::mat4(1.0f));
    right.Update({0.4f, 0.5f}, {0.5f, 0.5f}, glm::mat4(1.0f));
    // Box: centre (0.45, 0.5), half size 1.4 x 0.1.
    ExpectNear(Apply(left.CropMatrix(), {0.0f, 0.0f}), {0.31f, 0.36f});
    ExpectNear(Apply(right.CropMatrix(), {0.0f, 0.0f}), {0.59f, 0.36f});
}

} // namespace
