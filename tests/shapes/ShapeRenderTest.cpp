// The eight shape types drawn by the shape generator at 128 x 64 on the software rasteriser:
// coverage, bounds and symmetry rather than golden pictures.
#include "ShapeLayerFixture.h"

#include "model/params/PPath.h"
#include "vision/paint/DataPaint.h"

#include <cmath>
#include <functional>

using namespace QvTest;
using namespace Quorvel;

namespace {

constexpr float kPi = 3.14159265f;

// One row of the table below. `setup` runs after the reset and the type change, so it states only
// what differs from the defaults.
struct TypeCase {
    const char* name;
    int type;
    std::function<void(Data::DataShape&)> setup;
    float area;                 // expected covered pixels
    // Both ends are inclusive: a span of 32 pixels from 48 ends at 79.
    int minX, maxX, minY, maxY; // expected bounds (rows from the bottom)
};

void SetVec(Data::DataShape& s, const char* key, glm::vec2 v) { s.Get<Data::PVector2>(key)->Set(v, false); }
void SetFloat(Data::DataShape& s, const char* key, float v) { s.Get<Data::PFloat>(key)->Set(v, false); }

// The points are fractions of the whole canvas on each axis. The base runs from 32 to 96 and the
// height from 16 to 48, giving 64 x 32 / 2 = 1024 pixels.
void Triangle(Data::DataShape& s) {
    auto list = s.Get<Data::PList>("_shape_poly_points");
    // Every slot is replaced in the loop below, so no empty entry from the resize remains.
    list->List.resize(3);
    const glm::vec2 pts[3] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.5f, 0.75f}};
    for (int i = 0; i < 3; ++i)
        list->List[static_cast<size_t>(i)] = std::make_shared<Data::PVector2>("point" + std::to_string(i), pts[i],
                                                                              glm::vec2(-1.0f), glm::vec2(1.0f), &s);
}

} // namespace

TEST_F(ShapeLayerTest, EachAnalyticTypeCoversItsExpectedAreaAndBounds) {
    // Sizes are fractions of the height, 64. The ellipse has a radius of 0.4 x 64 / 2 = 12.8
    // around (64, 32), and the rectangle is 32 x 16. The star reaches 0.8 x 32 = 25.6 with inner
    // corners at 12.8, and n tips cover n R r sin(pi / n). The linear type fills the lower half.
    const TypeCase cases[] = {
        {"ellipse", 0, [](Data::DataShape&) {}, kPi * 12.8f * 12.8f, 51, 76, 19, 44},
        {"rectangle", 1,
         [](Data::DataShape& s) {
             SetVec(s, "_shape_size", {0.5f, 0.25f});
         },
         512.0f, 48, 79, 24, 39},
        {"polygon", 2, Triangle, 1024.0f, 32, 95, 16, 47},
        {"linear", 3, [](Data::DataShape&) {}, 4096.0f, 0, 127, 0, 31},
        {"star", 6, [](Data::DataShape& s) { SetFloat(s, "_radius", 0.8f); },
         5.0f * 25.6f * 12.8f * std::sin(kPi / 5.0f), 40, 87, 11, 57},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one shape, so each starts from the defaults. The reset also restores the
        // default blur, which is why the blur is set to zero after it.
        shape->ResetParameters();
        Float("_shape_blur")->Set(0.0f, false);
        SetType(c.type);
        c.setup(*shape);
        const Coverage cov = DrawCoverage();
        EXPECT_NEAR(cov.count, c.area, c.area * 0.06f);
        EXPECT_NEAR(cov.minX, c.minX, 2);
        EXPECT_NEAR(cov.maxX, c.maxX, 2);
        EXPECT_NEAR(cov.minY, c.minY, 2);
        EXPECT_NEAR(cov.maxY, c.maxY, 2);
    }
}

TEST_F(ShapeLayerTest, TheStarPointsUpAndTheHeartIsMirrorSymmetric) {
    SetType(6);
    Float("_radius")->Set(0.8f, false);
    Coverage star = DrawCoverage();
    // The tip reaches 25.6 pixels above the middle, so 20 is inside. Straight below lies an inner
    // corner at 12.8 pixels, so 20 is outside.
    EXPECT_TRUE(star.At(64, 32 + 20)) << "a tip straight up";
    EXPECT_FALSE(star.At(64, 32 - 20)) << "between the two lower tips";
    Float("_sides")->Set(7.9f, false);
    Coverage seven = DrawCoverage();
    EXPECT_NE(seven.count, star.count);

    SetType(7);
    Coverage heart = DrawCoverage();
    // An empty picture is perfectly symmetric, so enough coverage is required before the mirror
    // test.
    ASSERT_GT(heart.count, 300);
    int asymmetric = 0;
    for (int y = 0; y < kShapeH; ++y)
        for (int x = 0; x < kShapeW / 2; ++x) asymmetric += heart.At(x, y) != heart.At(kShapeW - 1 - x, y);
    EXPECT_LE(asymmetric, heart.count / 50);
    // The radius of 0.8 set for the star still applies, so the heart is about 51 pixels high.
    EXPECT_NEAR(heart.maxY - heart.minY + 1, 0.8f * 64.0f, 4.0f);
    EXPECT_TRUE(heart.At(64, heart.minY + 3)) << "the tip at the bottom";
    EXPECT_FALSE(heart.At(64, heart.maxY)) << "the notch between the lobes";
}

TEST_F(ShapeLayerTest, PlacementRotationAndArcsMoveTheCoverage) {
    SetType(1);
    Vec2("_shape_size")->Set(glm::vec2(0.5f, 0.25f), false);
    Vec2("_shape_center")->Set(glm::vec2(0.25f, 0.5f), false); // a quarter of the width to the left
    Coverage left = DrawCoverage();
    // The centre is a fraction of the full width: 0.25 x 128 = 32.
    EXPECT_NEAR((left.minX + left.maxX) / 2.0f, 32.0f, 1.5f);
    Float("_shape_rotation")->Set(90.0f, false);
    Coverage turned = DrawCoverage();
    // The 32 x 16 rectangle exchanges its sides when turned by 90 degrees.
    EXPECT_NEAR(turned.maxX - turned.minX + 1, 16, 2);
    EXPECT_NEAR(turned.maxY - turned.minY + 1, 32, 2);

    shape->ResetParameters();
    Float("_shape_blur")->Set(0.0f, false);
    SetType(0);
    const int full = DrawCoverage().count;
    Vec2("_ellipse_arc_range")->Set(glm::vec2(0.0f, 180.0f), false);
    Coverage upper = DrawCoverage();
    EXPECT_NEAR(upper.count, full / 2.0f, full * 0.06f);
    // Angles from 0 to 180 degrees cover the half above the middle row, 32; one row of slack is
    // left for the edge.
    EXPECT_GE(upper.minY, 31);
    Vec2("_ellipse_arc_range")->Set(glm::vec2(0.0f, 360.0f), false);
    // The full arc was restored first, so only the hole is missing. Half of each radius removes a
    // quarter of the area, leaving 0.75.
    Vec2("_ellipse_inner_cutout")->Set(glm::vec2(0.5f, 0.5f), false);
    Coverage ring = DrawCoverage();
    EXPECT_NEAR(ring.count, full * 0.75f, full * 0.06f);
    EXPECT_FALSE(ring.At(64, 32));
}

TEST_F(ShapeLayerTest, InvertFillColourAndInnerBand) {
    SetType(1);
    shape->Get<Data::PColor>("_fill_color")->Color = Data::Color(1.0f, 0.0f, 0.0f, 1.0f);
    auto pixels = Draw();
    QvTest::ExpectPixelNear(QvTest::PixelAt(pixels, kShapeW, 64, 32), {255, 0, 0, 255}, 1);
    const int inside = Measure(pixels).count;

    Bool("_invert")->Set(1.0f, false);
    Coverage inverted = DrawCoverage();
    // Inside and outside together make the whole canvas of 8192 pixels; the small allowance is for
    // pixels on the edge.
    EXPECT_NEAR(inverted.count, kShapeW * kShapeH - inside, 4);
    EXPECT_FALSE(inverted.At(64, 32));
    Bool("_invert")->Set(0.0f, false);

    Bool("_shape_inner_fill/_enable")->Set(1.0f, false);
    Float("_shape_inner_fill/_shape_inner_size")->Set(0.05f, false); // 3.2 px
    pixels = Draw();
    QvTest::ExpectPixelNear(QvTest::PixelAt(pixels, kShapeW, 64, 32), {255, 0, 0, 255}, 1);
    // The left edge lies at 64 - 12.8 = 51.2 and the band reaches 3.2 pixels inwards, to 54.4, so
    // column 53 falls within it. The middle, tested before, keeps the fill colour.
    const auto edge = QvTest::PixelAt(pixels, kShapeW, 64 - 12 + 1, 32); // 12.8 px half width, 1 px in
    EXPECT_LE(edge[0], 30) << "the band has the inner colour (black)";
    EXPECT_EQ(edge[3], 255);
}

TEST_F(ShapeLayerTest, NoiseDistortionWarpsEachAnalyticTypeRepeatably) {
    // The pen tool (4) and the painted type (5) are left out, as they are not computed
    // analytically.
    for (int type : {0, 1, 2, 3, 6, 7}) {
        SCOPED_TRACE(type);
        shape->ResetParameters();
        Float("_shape_blur")->Set(0.0f, false);
        SetType(type);
        if (type == 6 || type == 7) Float("_radius")->Set(0.8f, false);
        const Coverage plain = DrawCoverage();
        // Switched on only after the plain picture was drawn, which is the reference for every
        // kind of noise below.
        Bool("_distortion/_enable")->Set(1.0f, false);
        Float("_distortion/_strength")->Set(1.0f, false);
        for (int kind = 0; kind < 6; ++kind) {
            SCOPED_TRACE(kind);
            if (type == 3 && kind == 5) continue; // line noise shifts sideways, along the linear edge
            shape->Get<Data::PEnum>("_distortion/_distortion_type")->Set(static_cast<float>(kind), false);
            const Coverage warped = DrawCoverage();
            EXPECT_GT(plain.Differences(warped), 20) << "the noise moves the edge";
            EXPECT_EQ(warped.Differences(DrawCoverage()), 0) << "the same picture every time";
            // The warp moves a point by at most strength x 0.2 of the shorter side (12.8 px).
            if (type != 3) {
                // The limit of 12.8 pixels is rounded up to 14. The linear type is exempt because
                // it already spans the full width.
                EXPECT_GE(warped.minX, plain.minX - 14);
                EXPECT_LE(warped.maxX, plain.maxX + 14);
            }
            EXPECT_GT(warped.count, 0);
        }
        // The loop leaves its last kind selected, so a fixed one is chosen here and the two
        // pictures below differ in the evolution alone.
        shape->Get<Data::PEnum>("_distortion/_distortion_type")->Set(0.0f, false);
        Float("_distortion/_evolution")->Set(2.0f, false);
        const Coverage evolved = DrawCoverage();
        Float("_distortion/_evolution")->Set(0.0f, false);
        EXPECT_GT(evolved.Differences(DrawCoverage()), 0) << "the evolution animates the noise";
    }
}

TEST_F(ShapeLayerTest, PenToolShapesDrawThroughTheViewAndPaintedOnesFromThePaintTexture) {
    SetType(4);
    auto path = shape->Get<Data::PPath>("_shape_path");
    for (glm::vec2 p : {glm::vec2(-0.2f, 0.1f), glm::vec2(0.2f, 0.1f), glm::vec2(0.2f, -0.1f), glm::vec2(-0.2f, -0.1f)})
        path->AddPoint(p, {0, 0}, {0, 0}, 0);
    path->Closed->Set(1.0f, false);
    Coverage pen = DrawCoverage();
    // Path coordinates are fractions of the width on both axes, unlike the sizes of the analytic
    // types: 51.2 x 25.6 is about 1311 pixels.
    EXPECT_NEAR(pen.count, 0.4f * 128 * 0.2f * 128, 80.0f); // 0.4 x 0.2 of the width
    EXPECT_TRUE(pen.At(64, 32));
    EXPECT_FALSE(pen.At(2, 2));

    SetType(5);
    EXPECT_EQ(DrawCoverage().count, 0) << "nothing painted yet";
    auto paint = Renderer::RenderManager::CreateRT(kShapeW, kShapeH);
    Engine::Graphics::SetRenderTarget(paint);
    Engine::Graphics::ClearRenderTarget(false, true, {0, 1, 0, 1});
    // A target cleared to green stands for a picture painted all over. Without a texture the type
    // covers nothing, as the check above shows.
    shape->PaintData->PaintTex = paint;
    shape->PaintData->Get<Data::PFloat>("_blur")->Set(0.0f, false);
    auto pixels = Draw();
    // A pixel near the corner shows that the paint reaches the canvas unclipped by any shape and
    // in its own colour.
    QvTest::ExpectPixelNear(QvTest::PixelAt(pixels, kShapeW, 10, 10), {0, 255, 0, 255}, 1);
    Bool("_invert")->Set(1.0f, false);
    // Everything is painted, so the inverse has nothing left to cover.
    EXPECT_EQ(DrawCoverage().count, 0);
}

TEST_F(ShapeLayerTest, TheBlurPassRunsAboveTheThresholdOnly) {
    SetType(1);
    DrawCoverage();
    // The test looks for the name of the blur target in the commands recorded by the latest draw,
    // so each check must follow its own DrawCoverage.
    EXPECT_EQ(lastRecorded.find("_shape_blur_rt"), std::string::npos) << "blur 0: no blur pass";
    Float("_shape_blur")->Set(0.001f, false); // the default: radius 0.0025
    DrawCoverage();
    EXPECT_NE(lastRecorded.find("gaussian_blur_auto"), std::string::npos);
    EXPECT_NE(lastRecorded.find("_shape_blur_rt"), std::string::npos);
    // At the same factor of 2.5 this is a radius of 0.0001, above zero but too small to start the
    // pass.
    Float("_shape_blur")->Set(0.00004f, false);
    DrawCoverage();
    EXPECT_EQ(lastRecorded.find("_shape_blur_rt"), std::string::npos);

    // The painted type takes its blur from the paint prop and ignores the shape's.
    SetType(5);
    // A strong blur on the shape makes the point clear: if it counted for the painted type, the
    // pass would be recorded.
    Float("_shape_blur")->Set(0.5f, false);
    shape->PaintData->Get<Data::PFloat>("_blur")->Set(0.0f, false);
    DrawCoverage();
    EXPECT_EQ(lastRecorded.find("_shape_blur_rt"), std::string::npos);
    // The pass depends on the value alone: it is recorded although this test has painted nothing.
    shape->PaintData->Get<Data::PFloat>("_blur")->Set(0.2f, false);
    DrawCoverage();
    EXPECT_NE(lastRecorded.find("_shape_blur_rt"), std::string::npos);
}
