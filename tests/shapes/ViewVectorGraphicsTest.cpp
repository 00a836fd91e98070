/*
 * Draws vector paths on the GPU, reads the target back as RGBA8 and checks single pixels, covered
 * area or bounds. The fixture makes a view from its template and binds it to a fresh prop with a
 * path and a fill type; each test adds anchors and parameters and then renders. The source is red
 * and the target starts blue, so a passed-through source, an untouched target and a cleared
 * background can be told apart. The render manager, project size and view services are shared
 * state, set in SetUp. A few tests call the tracking and 3D entry points directly.
 */
#include "ShapesFixture.h"
#include "model/ProjectConfig.h"
#include "gpu/GpuTestContext.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/params/NData.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PKeyFrame.h"
#include "model/params/NodeBase.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "props/shapes/views/ViewVectorGraphics.h"
#include "render/RenderManager.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace Quorvel;
using Quorvel::Renderer::RenderManager;
using Shapes::ViewVectorGraphics;

namespace QvTest {

// A layer standing still at a chosen local time over a 10 s time line.
class StillLayer : public Logic::NodeBase {
    QV_SERIAL_CLASS(StillLayer)
    float CurTime = 0;
    std::vector<std::shared_ptr<Data::NData>> Props;
    float GetCurTime() const override { return CurTime; }
    float GetTimeLineDuration() const override { return 10.0f; }
    float GetTimeLineStart() const override { return 0.0f; }
    int GetTotalFrame() const override { return 300; }
    // Time as a fraction of the 10 s line: 3 s gives 0.3, the same unit in which Keys places its
    // keys.
    float GetLocalTimeP() const override { return CurTime / 10.0f; }
    // Local and world time coincide, so a time passed to a render call needs no conversion.
    float ToWorldTime(float t, bool) const override { return t; }
    std::string GetPath() const override { return "Root/Shape"; }
    const std::vector<std::shared_ptr<Data::NData>>& GetPropList() const override { return Props; }
};
QV_SERIAL_REGISTER(StillLayer, "Test.Shapes.StillLayer", Logic::NodeBase) {}

} // namespace QvTest

namespace {

// Linear keys at time fractions of the 10 s time line.
void Keys(Data::AnimParam& p, std::initializer_list<std::pair<float, float>> keys) {
    // Each pair is a time fraction and a value. Linear handles make the value between two keys a
    // straight blend.
    for (auto [x, y] : keys) {
        auto k = std::make_shared<Data::PKeyFrame>(x, &p);
        k->y_ = y;
        k->Handle = Data::PKeyFrame::EHandle::Linear;
        p.KeyFrames.push_back(k);
    }
    // Keys were appended straight to the list, in the caller's order, so they are sorted once at
    // the end.
    p.SortOwnKeys();
}

// With one world unit across 128 pixels, a world length times 128 is its length in pixels, and the
// origin falls at pixel (64, 32).
constexpr int kW = 128;
constexpr int kH = 64; // the visible world: 1 wide, 0.5 high, centred on the origin

class VectorViewTest : public QvTest::GpuTest {
protected:
    void SetUp() override {
        QvTest::GpuTest::SetUp();
        RenderManager::Start();
        // Set before anything renders: the size source below and WorldToRT both take their size
        // from the project, so the targets, the projection and the sample points agree.
        project.Set(kW, kH);
        RenderManager::SetRenderSizeSource([](int& w, int& h) { ProjectConfig::Instance().GetRes(w, h, false); });
        // Services are shared between tests, so callbacks left by an earlier one are dropped
        // first.
        Shapes::VectorViewServices::Reset();
        obj = Engine::Templates::Instantiate(ViewVectorGraphics::kTemplatePath);
        ASSERT_NE(obj, nullptr);
        view = obj->GetComponent<ViewVectorGraphics>();
        ASSERT_NE(view, nullptr);
        // The prop has no layer, so nothing here supplies a current time; the one test that needs
        // time builds its own prop.
        prop = std::make_shared<Data::NData>(nullptr);
        path = prop->AddParam(std::make_shared<Data::PPath>("_shape_path", prop.get()));
        fillType = prop->AddParam(std::make_shared<Data::PEnum>("_vector_fill_type", 0,
                                                                std::vector<std::string>{"_fill", "_stroke"}, nullptr,
                                                                prop.get()));
        // The view is given a raw pointer, and the fixture's shared pointer keeps the prop alive.
        // Parameters that tests add to the prop later are still picked up, because they are read
        // when drawing.
        view->SetData(prop.get());
        source = QvTest::FilledTarget(kW, kH, {1, 0, 0, 1});
        target = QvTest::FilledTarget(kW, kH, {0, 0, 1, 1});
    }
    void TearDown() override {
        // The object goes before the render manager stops. A failed assertion in SetUp can leave
        // it null, and TearDown still runs then.
        if (obj) Engine::SceneObject::DestroyImmediate(obj);
        obj = nullptr;
        // The view is a component of the destroyed object, so the pointer must not outlive it.
        view = nullptr;
        RenderManager::Stop();
        RenderManager::SetRenderSizeSource(nullptr);
        Shapes::VectorViewServices::Reset();
    }

    // A fresh view, prop and targets for the next case of a table.
    void Reset() {
        TearDown();
        SetUp();
    }
    void Square(float half, bool closed) {
        // The corners run anticlockwise from the lower left, and their zero handles give straight
        // edges. The first anchor, (-half, -half), is where a closed path joins up.
        for (glm::vec2 p :
             {glm::vec2(-half, -half), glm::vec2(half, -half), glm::vec2(half, half), glm::vec2(-half, half)})
            path->AddPoint(p, {0, 0}, {0, 0}, 0);
        path->Closed->Set(closed ? 1.0f : 0.0f, false);
    }
    void Line(glm::vec2 a, glm::vec2 b) {
        path->AddPoint(a, {0, 0}, {0, 0}, 0);
        path->AddPoint(b, {0, 0}, {0, 0}, 0);
    }
    // Cap and join are indices into the option lists below: cap 0 is chopped, 1 square, 2 round;
    // join 0 is tipped, 1 round, 2 bevelled. The size is in hundredths of a world unit of half
    // thickness, so 5 gives 0.05. Also switches the prop from fill to stroke.
    void Stroke(float size, int cap, int join = 1) {
        fillType->Set(1.0f, false);
        prop->AddParam(std::make_shared<Data::PFloat>("_vector_stroke_size", size, 0.0f, 100.0f, nullptr, prop.get()));
        prop->AddParam(std::make_shared<Data::PEnum>("_vector_line_cap", cap,
                                                     std::vector<std::string>{"_chop", "_square", "_round"}, nullptr,
                                                     prop.get()));
        prop->AddParam(std::make_shared<Data::PEnum>("_vector_line_join", join,
                                                     std::vector<std::string>{"_tipped", "_round", "_beveled"}, nullptr,
                                                     prop.get()));
    }
    // Start and end are fractions from 0 to 1 along the path. Adding them, even as 0 and 1, makes
    // a closed stroke open.
    void Trim(float start, float end) {
        prop->AddParam(std::make_shared<Data::PFloat>("_vector_trim_start", start, 0.0f, 1.0f, nullptr, prop.get()));
        prop->AddParam(std::make_shared<Data::PFloat>("_vector_trim_end", end, 0.0f, 1.0f, nullptr, prop.get()));
    }

    // Draws are recorded between BeginRender and EndRender, so the target is read only after the
    // latter.
    std::vector<std::uint8_t> Render(const std::function<void()>& draw) {
        RenderManager::BeginRender();
        draw();
        RenderManager::EndRender();
        return target->ReadRGBA8();
    }
    std::vector<std::uint8_t> Render2D() {
        return Render([&] { view->Render2D(source, target); });
    }
    // Alpha at a world point.
    int AlphaAt(const std::vector<std::uint8_t>& px, glm::vec2 world) const {
        // Uses the project size, so it fits only kW x kH images. World (0.25, 0) lands on pixel
        // (96, 32).
        const glm::vec3 p = view->WorldToRT(glm::vec3(world, 0.0f));
        // Clamping lets points on or past the border read the nearest edge pixel instead of
        // running outside the buffer.
        const int x = std::clamp(static_cast<int>(p.x), 0, kW - 1), y = std::clamp(static_cast<int>(p.y), 0, kH - 1);
        return QvTest::PixelAt(px, kW, x, y)[3];
    }
    static int Covered(const std::vector<std::uint8_t>& px) {
        int n = 0;
        // Starts at the first alpha byte and steps one pixel at a time. Counting from half
        // coverage upwards makes the result approximate the shape's area in pixels.
        for (size_t i = 3; i < px.size(); i += 4) n += px[i] > 127;
        return n;
    }
    // The box (in pixels) of every pixel with some coverage: {x0, y0, x1, y1}.
    static std::array<int, 4> Bounds(const std::vector<std::uint8_t>& px) {
        // Starts inverted, so the first covered pixel sets all four values. An empty image returns
        // {128, 64, -1, -1}. The maxima are inclusive, so a width is x1 - x0 + 1.
        std::array<int, 4> b{kW, kH, -1, -1};
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (QvTest::PixelAt(px, kW, x, y)[3] > 0)
                    b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
        return b;
    }

    QvTest::ProjectSize project;
    Engine::SceneObject* obj = nullptr;
    ViewVectorGraphics* view = nullptr;
    std::shared_ptr<Data::NData> prop;
    std::shared_ptr<Data::PPath> path;
    std::shared_ptr<Data::PEnum> fillType;
    std::shared_ptr<Engine::RenderTexture> source, target;
};

} // namespace

TEST_F(VectorViewTest, TemplateGivesAnOrthographicCameraAndTheVertexColourMaterial) {
    EXPECT_TRUE(view->Camera.orthographic);
    EXPECT_FLOAT_EQ(view->Camera.orthographicSize, 1.0f);
    ASSERT_NE(view->Renderer.Material, nullptr);
    // A material can be present and still carry a fallback shader, so its presence alone is not
    // enough.
    EXPECT_FALSE(view->Renderer.Material->GetShader()->IsFallback());
    EXPECT_EQ(view->Renderer.Material->PassCount(), 4);
    ASSERT_NE(view->MeshFilter.SharedMesh, nullptr);
}

TEST_F(VectorViewTest, FillsAClosedPathOnTransparentBlack) {
    Square(0.15f, true);
    const auto px = Render2D();
    // 0.3 world units are 38.4 pixels at 128 pixels per unit.
    EXPECT_NEAR(Covered(px), 38.4 * 38.4, 38.4 * 4);
    // The edges fall at (0.5 - 0.15) * 128 = 44.8 and 83.2 in x, and at 12.8 and 51.2 in y, so
    // partly covered pixels may reach 44 to 83 and 12 to 51 but no further.
    const auto b = Bounds(px);
    EXPECT_GE(b[0], 44);
    EXPECT_LE(b[2], 83);
    EXPECT_GE(b[1], 12);
    EXPECT_LE(b[3], 51);
    // No fill colour was added to the prop, so the default, opaque white, is used.
    QvTest::ExpectPixelNear(QvTest::PixelAt(px, kW, 64, 32), {255, 255, 255, 255}, 0);
    QvTest::ExpectPixelNear(QvTest::PixelAt(px, kW, 5, 5), {0, 0, 0, 0}, 0); // not the source, not the old target
}

TEST_F(VectorViewTest, AntialiasedEdgesKeepTheFillColour) {
    Square(0.15f, true);
    prop->AddParam(
        std::make_shared<Data::PColor>("_fill_color", Data::Color{1.0f, 1.0f, 0.0f, 1.0f}, nullptr, prop.get()));
    const auto px = Render2D();
    int edges = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const auto p = QvTest::PixelAt(px, kW, x, y);
            // Only partly covered pixels matter here; empty ones carry no colour and full ones
            // cannot show darkening.
            if (p[3] == 0 || p[3] == 255) continue;
            ++edges;
            // Colour multiplied by coverage would read about (128, 128, 0) at half coverage.
            QvTest::ExpectPixelNear({p[0], p[1], p[2]}, {255, 255, 0}, 3); // straight colour, not darkened
        }
    // Without a partly covered pixel the loop would have checked nothing and passed.
    EXPECT_GT(edges, 0);
}

TEST_F(VectorViewTest, FillColourIsConvertedToLinear) {
    Square(0.15f, true);
    // Red 0.5 becomes 0.214 * 255, about 55. The ends of the range, 1 and 0, do not move, and
    // alpha is not converted, so 0.5 stays 128.
    prop->AddParam(
        std::make_shared<Data::PColor>("_fill_color", Data::Color{0.5f, 1.0f, 0.0f, 0.5f}, nullptr, prop.get()));
    const auto px = Render2D();
    // sRGB 0.5 is linear 0.214.
    QvTest::ExpectPixelNear(QvTest::PixelAt(px, kW, 64, 32), {55, 255, 0, 128}, 1);
}

TEST_F(VectorViewTest, NothingToDrawPassesTheSourceThrough) {
    struct Case {
        const char* name;
        std::function<void()> build;
    };
    // The builders reach the path through the fixture at call time, so they work on the one Reset
    // has just made.
    const Case cases[] = {
        {"open path filled",
         [&] {
             Line({-0.3f, 0}, {0.3f, 0});
         }},
        {"one anchor",
         [&] {
             path->AddPoint({0, 0}, {0, 0}, {0, 0}, 0);
             path->Closed->Set(1.0f, false);
         }},
        {"no anchor, stroke", [&] { Stroke(5, 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        c.build();
        const auto px = Render2D();
        // Red can only have come from the source: an untouched target would be blue and a cleared
        // one transparent.
        QvTest::ExpectPixelNear(QvTest::PixelAt(px, kW, 64, 32), {255, 0, 0, 255}, 0);
        QvTest::ExpectPixelNear(QvTest::PixelAt(px, kW, 3, 60), {255, 0, 0, 255}, 0);
        // The mesh refresh itself reports that there is nothing to draw.
        EXPECT_FALSE(view->RefreshMesh(nullptr, -1.0f));
    }
}

TEST_F(VectorViewTest, StrokesALineWithTheChosenCaps) {
    struct Case {
        int cap;
        int beyondEnd;    // alpha just past the end point on the axis
        int beyondCorner; // alpha diagonally past the end, outside a half disc
    };
    // The line ends at x = 0.3 and the caps reach 0.35. Point (0.325, 0) lies within both kinds of
    // cap. Point (0.34, 0.04) is about 0.057 from the end, outside a disc of radius 0.05 but
    // inside the square cap. Chopped ends cover neither.
    const Case cases[] = {{0, 0, 0}, {1, 255, 255}, {2, 255, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        Reset();
        Line({-0.3f, 0}, {0.3f, 0});
        Stroke(5, c.cap); // half thickness 0.05
        const auto px = Render2D();
        EXPECT_EQ(AlphaAt(px, {0.0f, 0.0f}), 255);
        EXPECT_EQ(AlphaAt(px, {0.0f, 0.035f}), 255);
        EXPECT_EQ(AlphaAt(px, {0.0f, 0.07f}), 0);
        EXPECT_EQ(AlphaAt(px, {0.325f, 0.0f}), c.beyondEnd);
        EXPECT_EQ(AlphaAt(px, {-0.325f, 0.0f}), c.beyondEnd);
        EXPECT_EQ(AlphaAt(px, {0.34f, 0.04f}), c.beyondCorner);
        // Lies beyond even the longest cap, so it is empty in all three cases.
        EXPECT_EQ(AlphaAt(px, {0.37f, 0.0f}), 0);
    }
}

TEST_F(VectorViewTest, StrokeSizeTenIsPointTwoUnitsWide) {
    Line({-0.3f, 0}, {0.3f, 0});
    Stroke(10, 0);
    const auto px = Render2D();
    // Guards the dereference below; the stroke is present only when the shape was built as one.
    ASSERT_TRUE(view->LastShape().Stroke.has_value());
    EXPECT_FLOAT_EQ(view->LastShape().Stroke->HalfThickness, 0.1f);
    const auto b = Bounds(px);
    // 0.2 units = 25.6 pixels across, centred on row 32; 0.6 units = 76.8 pixels long.
    EXPECT_NEAR(b[3] - b[1] + 1, 25.6, 1.5);
    EXPECT_NEAR(b[2] - b[0] + 1, 76.8, 1.5);
}

TEST_F(VectorViewTest, ClosedStrokeJoinsTheClosingCornerUnlessTrimmed) {
    // Tipped corners, chopped ends: the outer tip at the first anchor is drawn only while joined.
    const glm::vec2 outerTip(-0.15f - 0.03f, -0.15f - 0.03f);
    Square(0.15f, true);
    Stroke(4, 0, 0);
    auto px = Render2D();
    EXPECT_EQ(AlphaAt(px, {0.0f, 0.15f}), 255);  // top edge
    EXPECT_EQ(AlphaAt(px, {-0.15f, 0.0f}), 255); // the closing edge, back to the first anchor
    EXPECT_EQ(AlphaAt(px, {0.0f, 0.0f}), 0);     // inside a stroke stays empty
    EXPECT_EQ(AlphaAt(px, outerTip), 255);
    EXPECT_EQ(AlphaAt(px, {0.18f, 0.18f}), 255); // another corner's tip

    Trim(0.0f, 1.0f); // the trimmed contour is open: chopped ends meet at the first anchor
    px = Render2D();
    EXPECT_EQ(AlphaAt(px, {-0.15f, 0.0f}), 255);
    EXPECT_EQ(AlphaAt(px, outerTip), 0);
    // This corner lies in the middle of the trimmed contour, so it keeps its join; only the place
    // where the contour starts and ends loses it.
    EXPECT_EQ(AlphaAt(px, {0.18f, 0.18f}), 255);
}

TEST_F(VectorViewTest, TrimLeavesTheCutPartEmpty) {
    Line({-0.4f, 0}, {0.4f, 0});
    Stroke(3, 0);
    // Controls on the anchors: the length fractions act as curve parameters 0.5 to 0.75 of the
    // cubic, from x = 0 to x = -0.4 + 0.8 (3 u^2 - 2 u^3) = 0.275.
    Trim(0.5f, 0.75f);
    const auto px = Render2D();
    // Samples sit on both sides of the kept part, two of them close to its ends at 0 and 0.275.
    for (float x : {-0.35f, -0.2f, -0.02f, 0.3f, 0.35f}) EXPECT_EQ(AlphaAt(px, {x, 0.0f}), 0) << x;
    // A cut by true length would end at x = -0.4 + 0.8 * 0.75 = 0.2, so the sample at 0.25 tells
    // the two readings apart.
    for (float x : {0.02f, 0.1f, 0.25f}) EXPECT_EQ(AlphaAt(px, {x, 0.0f}), 255) << x;
}

TEST_F(VectorViewTest, TrimDoesNotCutTheFillOfOtherProps) {
    Square(0.15f, true);
    // A quarter of the outline is just the bottom edge, so a fill that obeyed the trim would leave
    // both samples in the upper half empty.
    Trim(0.0f, 0.25f);
    const auto px = Render2D();
    EXPECT_EQ(AlphaAt(px, {0.1f, 0.1f}), 255);
    EXPECT_EQ(AlphaAt(px, {-0.1f, 0.1f}), 255);
}

TEST_F(VectorViewTest, InvertGivesTheComplementMask) {
    Square(0.15f, true);
    prop->AddParam(std::make_shared<Data::PBool>("_invert", true, nullptr, prop.get()));
    const auto px = Render2D();
    EXPECT_EQ(AlphaAt(px, {0.0f, 0.0f}), 0);
    EXPECT_EQ(AlphaAt(px, {0.4f, 0.2f}), 255);
    // The image has 8192 pixels and the square covers about 1475, which leaves about 6717.
    EXPECT_NEAR(Covered(px), kW * kH - 38.4 * 38.4, 38.4 * 4);
}

TEST_F(VectorViewTest, TrackingRecordMovesTheAnchors) {
    Square(0.1f, true);
    Shapes::VectorTracking tracking;
    tracking.Time = [] { return 0.0f; };
    tracking.ApplyTo = [](float x, float y) { return glm::vec2(x + 0.25f, y); }; // a quarter of the width
    // Starts fully transparent, so any alpha found later was written by the draw.
    auto other = QvTest::FilledTarget(kW, kH, {0, 0, 0, 0});
    RenderManager::BeginRender();
    view->RenderForTracking(other, tracking, kW, kH);
    RenderManager::EndRender();
    const auto px = other->ReadRGBA8();
    // The square of half size 0.1 now spans 0.15 to 0.35 in x and no longer covers the origin.
    EXPECT_EQ(AlphaAt(px, {0.0f, 0.0f}), 0);
    EXPECT_EQ(AlphaAt(px, {0.25f, 0.0f}), 255);
    const auto b = Bounds(px);
    // World x = 0.25 is pixel (0.25 + 0.5) * 128 = 96, so the middle of the bounds should lie
    // there.
    EXPECT_NEAR((b[0] + b[2]) / 2.0, 96, 1.5);

    // Tracker props get their record through the services in Render2D.
    Shapes::VectorViewServices::Get().TrackingOf = [&](Data::NData&) { return std::optional(tracking); };
    const auto moved = Render2D();
    EXPECT_EQ(AlphaAt(moved, {0.25f, 0.0f}), 255);
    EXPECT_EQ(AlphaAt(moved, {0.0f, 0.0f}), 0);
}

TEST_F(VectorViewTest, TrackingRendersLeaveTheTargetAloneWhenThereIsNothingToDraw) {
    Line({-0.3f, 0}, {0.3f, 0}); // open and filled
    // Unlike Render2D, these two calls have no source to pass through, so an empty path must leave
    // the blue target as it was, even when the mask is inverted.
    const auto px = Render([&] {
        view->RenderForCameraTracking(target, 3.0f, kW, kH, true);
        view->RenderForTracking(target, Shapes::VectorTracking{}, kW, kH);
    });
    QvTest::ExpectPixelNear(QvTest::PixelAt(px, kW, 64, 32), {0, 0, 255, 255}, 0);
}

TEST_F(VectorViewTest, CameraTrackingDrawsIntoATargetOfItsOwnSize) {
    Square(0.15f, true);
    // Half the project size with the same aspect. AlphaAt would map points with the project size,
    // so the pixels are addressed directly with a width of 64.
    auto small = QvTest::FilledTarget(64, 32, {0, 0, 1, 1});
    RenderManager::BeginRender();
    view->RenderForCameraTracking(small, 3.0f, 64, 32, false);
    RenderManager::EndRender();
    auto px = small->ReadRGBA8();
    QvTest::ExpectPixelNear(QvTest::PixelAt(px, 64, 32, 16), {255, 255, 255, 255}, 0);
    QvTest::ExpectPixelNear(QvTest::PixelAt(px, 64, 2, 2), {0, 0, 0, 0}, 0); // cleared
    RenderManager::BeginRender();
    // The last argument inverts the mask: the centre becomes empty and the corner opaque.
    view->RenderForCameraTracking(small, 3.0f, 64, 32, true);
    RenderManager::EndRender();
    px = small->ReadRGBA8();
    EXPECT_EQ(QvTest::PixelAt(px, 64, 32, 16)[3], 0);
    EXPECT_EQ(QvTest::PixelAt(px, 64, 2, 2)[3], 255);
}

TEST_F(VectorViewTest, CameraTrackingTimeMovesThePathButNotTheStyle) {
    // At the layer's time 0 the line is horizontal and thin; at 3 s it stands upright, and the
    // stroke size keyed there (10) does not apply: style parameters follow the layer's time.
    auto layer = std::make_shared<QvTest::StillLayer>();
    auto keyed = std::make_shared<Data::NData>(layer.get());
    auto keyedPath = keyed->AddParam(std::make_shared<Data::PPath>("_shape_path", keyed.get()));
    keyedPath->AddPoint({-0.2f, 0}, {0, 0}, {0, 0}, 0);
    keyedPath->AddPoint({0.2f, 0}, {0, 0}, {0, 0}, 0);
    keyed->AddParam(std::make_shared<Data::PEnum>("_vector_fill_type", 1, std::vector<std::string>{"_fill", "_stroke"},
                                                  nullptr, keyed.get()));
    auto size = keyed->AddParam(
        std::make_shared<Data::PFloat>("_vector_stroke_size", 2.0f, 0.0f, 100.0f, nullptr, keyed.get()));
    // The second key sits at 0.3 of the 10 s line, which is 3 s, the time passed to the render
    // call below.
    Keys(*keyedPath->Rotation(), {{0.0f, 0.0f}, {0.3f, 90.0f}});
    Keys(*size, {{0.0f, 2.0f}, {0.3f, 10.0f}});
    view->SetData(keyed.get());

    auto at3 = QvTest::FilledTarget(kW, kH, {0, 0, 0, 0});
    RenderManager::BeginRender();
    view->RenderForCameraTracking(at3, 3.0f, kW, kH, false);
    RenderManager::EndRender();
    const auto px = at3->ReadRGBA8();
    // The horizontal line, 0.2 to each side, has turned by 90 degrees about the origin, so it
    // covers (0, 0.15) and no longer (0.15, 0).
    EXPECT_EQ(AlphaAt(px, {0.0f, 0.15f}), 255);
    EXPECT_EQ(AlphaAt(px, {0.0f, -0.15f}), 255);
    EXPECT_EQ(AlphaAt(px, {0.15f, 0.0f}), 0);
    // The size keyed at the layer's time 0 is 2, giving 0.02; the key at 3 s would have given 0.1.
    EXPECT_FLOAT_EQ(view->LastShape().Stroke->HalfThickness, 0.02f);
    EXPECT_EQ(AlphaAt(px, {0.04f, 0.1f}), 0); // thin, not 0.1 wide

    // An ordinary render follows the layer's own time, still 0, so the line is horizontal again
    // and the earlier call left no time behind.
    const auto now = Render2D();
    EXPECT_EQ(AlphaAt(now, {0.15f, 0.0f}), 255);
    EXPECT_EQ(AlphaAt(now, {0.0f, 0.15f}), 0);
}

TEST_F(VectorViewTest, Render3DDrawsOnlyTheColourPass) {
    Square(0.15f, true);
    // Modes 1 and 2 must record no mesh draw at all; mode 0 below is the one that does.
    for (int mode : {1, 2}) {
        RenderManager::BeginRender();
        view->Render3D(mode);
        // The dump is read before EndRender, while the recording is still open, and shows what
        // this call added.
        EXPECT_EQ(RenderManager::SharedCommandBuffer->Dump().find("DrawMesh"), std::string::npos) << mode;
        RenderManager::EndRender();
    }
    RenderManager::BeginRender();
    view->Render3D(0);
    EXPECT_NE(RenderManager::SharedCommandBuffer->Dump().find(
                  "DrawMesh sub 0 mat Quorvel/Shapes/vector_graphics pass 1"),
              std::string::npos);
    RenderManager::EndRender();
}

TEST_F(VectorViewTest, TwoDrawsRecordedInOneStepKeepTheirOwnMeshes) {
    Square(0.1f, true);
    auto first = QvTest::FilledTarget(kW, kH, {0, 0, 0, 0});
    RenderManager::BeginRender();
    view->RenderForCameraTracking(first, 0.0f, kW, kH, false);
    // Changes the path after the first draw is recorded but before EndRender. The half size goes
    // from 0.1 to 0.2, with the sample point 0.15 between them.
    path->Scale()->Set(2.0f, false); // the second draw sees a larger square
    view->Render2D(source, target);
    RenderManager::EndRender();
    // If both draws shared one mesh, the second refresh would overwrite the first and this point
    // would be covered here too.
    EXPECT_EQ(AlphaAt(first->ReadRGBA8(), {0.15f, 0.0f}), 0);
    EXPECT_EQ(AlphaAt(target->ReadRGBA8(), {0.15f, 0.0f}), 255);
}

// The application's spare vector view: one for the run, with the template's orthographic frame
// (one world unit across the render width), made again only when the scene dropped it.
TEST(SharedVectorView, IsOneViewWithTheTemplatesFrame) {
    Quorvel::Shapes::ViewVectorGraphics* view = Quorvel::Shapes::ViewVectorGraphics::Shared();
    ASSERT_NE(view, nullptr);
    // A second call must return the same view, not build another.
    EXPECT_EQ(Quorvel::Shapes::ViewVectorGraphics::Shared(), view);
    EXPECT_EQ(view->Owner()->Name(), "dummyVectorGraph");
    EXPECT_TRUE(view->Camera.orthographic);
    EXPECT_FLOAT_EQ(view->Camera.orthographicSize, 1.0f);
    // A point at the centre of a 200 x 100 target is the world origin; its right edge half a unit.
    const glm::vec3 right = view->RTToWorld({200.0f, 50.0f}, 200, 100);
    EXPECT_NEAR(right.x, 0.5f, 1e-4f);
    EXPECT_NEAR(right.y, 0.0f, 1e-4f);
}
