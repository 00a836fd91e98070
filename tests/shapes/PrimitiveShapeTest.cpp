// Primitive-shape layers drawn through the real draw cycle: the area and outline of every kind at
// a 64 x 36 render size (one world unit is 64 pixels; strokes a whole number of pixels thick where
// they lie on pixel edges), dashes, gradients, colours and the values
// that would divide by zero.
#include "draw/DrawFixture.h"

#include "engine/serial/Serializer.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PList.h"
#include "props/shapes/DataShape2.h"
#include "props/shapes/views/PrimitiveDrawer.h"
#include "props/shapes/views/ViewShape.h"
#include "vision/paint/DataPaint.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>

using namespace QvTest;
using Quorvel::Data::DataShape2;
using Quorvel::Data::PColor;
using Quorvel::Data::PFloat;
using Quorvel::Data::PVector2;
using Quorvel::Logic::NodeShape2;
using Quorvel::Shapes::PrimitiveDrawer;

namespace {

// The 64 pixel render width is one world unit, so an area in square units times 4096 is a pixel
// count: a 0.5 x 0.25 rectangle has area 0.125 and covers 512 pixels.
constexpr float kPx = 64.0f * 64.0f; // pixels per square world unit

class PrimitiveShapeTest : public DrawTest {
protected:
    // The setters below write to the prop cached in shape. A test that swaps the layer's front
    // prop must reassign shape as well, or it would change a prop that is no longer drawn.
    void SetUp() override {
        DrawTest::SetUp();
        layer = Node::New<NodeShape2>(NodeShape2::EType{});
        layer->Name = "Shape2";
        root->AddChild(layer);
        shape = std::dynamic_pointer_cast<DataShape2>(layer->Props->front());
        ASSERT_TRUE(shape);
    }

public: // the table of cases sets parameters through these
    void F(const std::string& key, float v) { shape->Get<PFloat>(key)->Set(v, false); }
    void E(const std::string& key, int v) { shape->Get<Quorvel::Data::PEnum>(key)->Set(static_cast<float>(v), false); }
    void V(const std::string& key, glm::vec2 v) { shape->Get<PVector2>(key)->Set(v, false); }
    // Switches are written as floats: 1 turns one on here, and the arc case writes -1 to turn its
    // round caps off.
    void On(const std::string& key) { shape->Get<Quorvel::Data::PBool>(key)->Set(1.0f, false); }
    void C(const std::string& key, Quorvel::Data::Color c) { shape->Get<PColor>(key)->Color = c; }

    // The layer's own picture after one real draw.
    std::vector<std::uint8_t> Picture() {
        // The bytes come from the layer's own target, not from the composited output, so pixels
        // outside the shape can be told by their zero alpha. Each call prepares and draws again,
        // so a test that checks several pixels should keep one result.
        Prepare();
        root->Draw(1.0f, false);
        return layer->RT->ReadRGBA8();
    }
    int Covered() {
        const auto px = Picture();
        int n = 0;
        // Alpha is the fourth byte of each RGBA pixel, hence the start at 3. A pixel counts whole
        // from alpha 128 up and not at all below, so soft edges add no fractions.
        for (size_t i = 3; i < px.size(); i += 4) n += px[i] > 127;
        return n;
    }
    std::vector<int> At(int x, int y) { return QvTest::PixelAt(Picture(), kW, x, y); }

    std::shared_ptr<NodeShape2> layer;
    std::shared_ptr<DataShape2> shape;
};

// The tolerance is 8 percent of the expected count but at least 6 pixels, a floor that matters
// below 75 pixels. For the disc of radius 0.2 the expected count is pi * 0.04 * 4096, about 515,
// and the tolerance about 41.
void ExpectArea(int covered, float worldArea, const char* what) {
    const float expected = worldArea * kPx;
    EXPECT_NEAR(covered, expected, std::max(6.0f, expected * 0.08f)) << what;
}

} // namespace

TEST_F(PrimitiveShapeTest, ANewLayerDrawsAWhiteDiscOnTheCanvasCentreOverTransparentBlack) {
    EXPECT_FALSE(shape->AllowDelete());
    EXPECT_EQ(shape->GetCommand(), Quorvel::Renderer::ERenderCommand::Shape2);
    EXPECT_TRUE(shape->GetView());
    EXPECT_TRUE(shape->GetVectorGraphics());
    QvTest::ExpectPixelNear(At(kW / 2, kH / 2), {255, 255, 255, 255}, 2);
    // A radius of 0.2 is 12.8 pixels, while pixel (1, 1) lies about 35 pixels from the centre, so
    // its alpha must stay 0.
    F("_radius", 0.2f);
    const auto px = Picture();
    EXPECT_EQ(QvTest::PixelAt(px, kW, 1, 1)[3], 0) << "the source picture never shows";
}

TEST_F(PrimitiveShapeTest, EachKindCoversItsAreaOrOutline) {
    struct Case {
        const char* name;
        std::function<void(PrimitiveShapeTest&)> set;
        float area;
    };
    const float pi = 3.14159265f;
    // Each entry pairs a setter with the area worked out by hand. A ring is its circumference
    // times its thickness, 2 * pi * 0.2 * 0.05, and a 90 degree pie is a quarter of the disc. A
    // pentagon is 5/2 * r * r * sin(72 degrees), about 390 pixels. The 5.7 sides case expects the
    // same figure: six sides would cover about 426, outside the tolerance of 31.
    const std::vector<Case> cases{
        {"disc", [](auto& t) { t.F("_radius", 0.2f); }, pi * 0.04f},
        {"ring", [](auto& t) { t.E("_disc_type", 1), t.F("_radius", 0.2f), t.F("_thickness", 0.05f); },
         2 * pi * 0.2f * 0.05f},
        {"pie",
         [](auto& t) { t.E("_disc_type", 2), t.F("_radius", 0.2f), t.F("_angle_start", 0), t.F("_angle_end", 90); },
         pi * 0.01f},
        {"arc",
         [](auto& t) {
             t.E("_disc_type", 3), t.F("_radius", 0.2f), t.F("_thickness", 0.125f), t.F("_angle_start", 0),
                 t.F("_angle_end", 180);
             // The expected area is a bare half ring, about 322 pixels. Two half-disc caps of
             // diameter 0.125 would add about 50 and break the tolerance of 26. The word template
             // is needed because t has a deduced type inside this generic lambda.
             t.shape->template Get<Quorvel::Data::PBool>("_round_caps")->Set(-1.0f, false);
         },
         pi * 0.2f * 0.125f},
        {"rectangle",
         [](auto& t) {
             t.E("_shape_type", 1), t.V("_size", {0.5f, 0.25f});
         },
         0.125f},
        {"rounded rectangle",
         [](auto& t) {
             // Each rounded corner loses the square r * r but keeps a quarter disc, so four
             // corners lose (4 - pi) * r * r, which is (4 - pi) * 0.01 for r = 0.1.
             t.E("_shape_type", 1), t.V("_size", {0.5f, 0.25f}), t.E("_rectangle_type", 1),
                 t.F("_radius_rectangle", 0.1f);
         },
         0.125f - (4 - pi) * 0.01f},
        {"rectangle border",
         [](auto& t) {
             // The border lies wholly inside the size: 0.05 off every side leaves a hole of 0.4 x
             // 0.15, which is subtracted from 0.5 x 0.25.
             t.E("_shape_type", 1), t.V("_size", {0.5f, 0.25f}), t.E("_rectangle_type", 2),
                 t.F("_thickness_rectangle", 0.05f);
         },
         0.125f - 0.4f * 0.15f},
        {"line",
         [](auto& t) {
             t.E("_shape_type", 2), t.V("_start_pos_line", {0.2f, 0.5f}), t.V("_end_pos_line", {0.8f, 0.5f});
             // 0.0625 is exactly 4 pixels, and a line centred at y = 0.5 fills rows 16 to 19
             // without half-covered rows. With no caps the length stays 0.6.
             t.F("_thickness_line", 0.0625f), t.E("_end_caps", 0);
         },
         0.6f * 0.0625f},
        {"line with square caps",
         [](auto& t) {
             t.E("_shape_type", 2), t.V("_start_pos_line", {0.2f, 0.5f}), t.V("_end_pos_line", {0.8f, 0.5f});
             // Square caps extend each end by half the thickness, so the length becomes 0.6 + 2 *
             // 0.03125 = 0.6625.
             t.F("_thickness_line", 0.0625f), t.E("_end_caps", 1);
         },
         0.6625f * 0.0625f},
        {"pentagon", [](auto& t) { t.E("_shape_type", 3), t.F("_radius_regular_polygon", 0.2f); },
         2.5f * 0.04f * std::sin(72.0f * pi / 180.0f)},
        {"pentagon from 5.7 sides",
         [](auto& t) { t.E("_shape_type", 3), t.F("_radius_regular_polygon", 0.2f), t.F("_sides", 5.7f); },
         2.5f * 0.04f * std::sin(72.0f * pi / 180.0f)},
        {"triangle",
         [](auto& t) {
             t.E("_shape_type", 4), t.V("A", {0.3f, 0.3f}), t.V("B", {0.7f, 0.3f}), t.V("C", {0.5f, 0.7f});
         },
         0.5f * 0.4f * 0.4f},
        {"concave polygon",
         [](auto& t) {
             auto list = t.shape->template Get<Quorvel::Data::PList>("_polygon_points");
             // The third point dents the outline. Its area is 0.075, about 307 pixels, whereas
             // filling the hull without the dent would give 0.12, about 492, so a fill that
             // ignores concavity fails.
             const glm::vec2 pts[4] = {{0.2f, 0.3f}, {0.8f, 0.3f}, {0.5f, 0.4f}, {0.5f, 0.7f}}; // an arrow head
             for (int i = 0; i < 4; ++i) std::dynamic_pointer_cast<PVector2>(list->List[i])->Set(pts[i], false);
             t.E("_shape_type", 5);
         },
         0.075f},
        {"polyline",
         [](auto& t) {
             auto list = t.shape->template Get<Quorvel::Data::PList>("_polyline_points");
             // The points lie on one straight line, 0.2 apart, so the joints must add nothing and
             // the area is the total length 0.6 times the thickness.
             const glm::vec2 pts[4] = {{0.2f, 0.4f}, {0.4f, 0.4f}, {0.6f, 0.4f}, {0.8f, 0.4f}};
             for (int i = 0; i < 4; ++i) std::dynamic_pointer_cast<PVector2>(list->List[i])->Set(pts[i], false);
             t.E("_shape_type", 6), t.F("_thickness_polyline", 0.05f);
         },
         0.6f * 0.05f},
        {"quad",
         [](auto& t) {
             // The corners are given in order round the rim; swapping two neighbours would make
             // the outline cross itself and change the area.
             t.E("_shape_type", 7), t.V("_quad_A", {0.3f, 0.35f}), t.V("_quad_B", {0.3f, 0.65f}),
                 t.V("_quad_C", {0.7f, 0.65f});
             t.V("_quad_D", {0.7f, 0.35f});
         },
         0.4f * 0.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh prop so that no parameter leaks from the case before. The new one
        // goes back to the front of the list, and shape is reassigned before c.set runs because
        // the setters write through it.
        layer->Props->erase(layer->Props->begin());
        // Four starting points are passed because the polygon and polyline cases overwrite list
        // entries 0 to 3 without adding any.
        shape = std::make_shared<DataShape2>(
            layer.get(), std::vector<glm::vec2>{{0.4f, 0.4f}, {0.6f, 0.4f}, {0.6f, 0.6f}, {0.4f, 0.6f}});
        layer->Props->insert(layer->Props->begin(), shape);
        c.set(*this);
        ExpectArea(Covered(), c.area, c.name);
    }
}

TEST_F(PrimitiveShapeTest, DashesCutOnlyOutlinesAndGradientsColourFills) {
    F("_radius", 0.2f);
    On("_dashes/_enable");
    // Half of each dash period is gap, so a dashed outline covers half of its solid area: the ring
    // below drops from 2 * pi * r * t to pi * r * t, about 129 pixels.
    F("_dashes/_spacing", 0.5f);
    ExpectArea(Covered(), 3.14159265f * 0.04f, "a solid disc ignores its dashes");
    E("_disc_type", 1);
    F("_thickness", 0.05f);
    ExpectArea(Covered(), 3.14159265f * 0.2f * 0.05f, "a dashed ring is half covered");

    // A hard solid rectangle ignores its border dashes but takes its gradient.
    E("_shape_type", 1);
    V("_size", {0.8f, 0.5f});
    On("_dashes2/_enable");
    On("_fill/_enable");
    C("_fill/_start_color", {1, 0, 0, 1});
    C("_fill/_end_color", {0, 0, 1, 1});
    // The gradient runs 0.3 either side of the centre, from x = 12.8 to x = 51.2 in pixels. The
    // samples at columns 8 and 55 lie beyond those ends but still inside the 51.2 pixel wide
    // rectangle, so they show the plain end colours.
    V("_fill/_start_pos", {-0.3f, 0.0f});
    V("_fill/_end_pos", {0.3f, 0.0f});
    const auto px = Picture();
    const auto left = QvTest::PixelAt(px, kW, 8, kH / 2), right = QvTest::PixelAt(px, kW, kW - 9, kH / 2);
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 50);
    EXPECT_GT(right[2], 200);
    EXPECT_LT(right[0], 50);
    int covered = 0;
    // Counts on the picture already read, since Covered would draw once more.
    for (size_t i = 3; i < px.size(); i += 4) covered += px[i] > 127;
    ExpectArea(covered, 0.8f * 0.5f, "undashed fill");
}

TEST_F(PrimitiveShapeTest, PerCornerColoursReachTheCorners) {
    E("_shape_type", 4);
    E("_color_mode_triangle", 1);
    V("A", {0.5f, 0.75f});
    // B lands at about pixel (6.4, 2) and C at (57.6, 2), so low y is at the low rows. The samples
    // sit a few pixels inside the triangle, where the corner colours already blend; the checks
    // therefore compare channels instead of exact colours.
    V("B", {0.1f, 0.25f});
    V("C", {0.9f, 0.25f});
    const auto px = Picture();
    const auto nearB = QvTest::PixelAt(px, kW, 9, 3), nearC = QvTest::PixelAt(px, kW, kW - 10, 3);
    EXPECT_GT(nearB[1], nearB[0]); // B is green
    EXPECT_GT(nearC[2], nearC[1]); // C is blue
}

TEST_F(PrimitiveShapeTest, ZeroAndBrokenValuesDrawSomethingDefinedOrNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    E("_shape_type", 3);
    // Fewer than three sides, or a count that is not finite, has no area and must draw nothing at
    // all.
    for (float sides : {0.0f, 2.0f, nan, inf}) {
        F("_sides", sides);
        EXPECT_EQ(Covered(), 0) << sides;
    }
    E("_shape_type", 0);
    F("_radius", nan);
    EXPECT_EQ(Covered(), 0);
    // A dash count of zero or less leaves the outline solid.
    F("_radius", 0.2f);
    E("_disc_type", 1);
    F("_thickness", 0.05f);
    On("_dashes/_enable");
    // Zero, negative and NaN counts must all give the full ring of about 257 pixels. The radius
    // was set back to 0.2 first, as the NaN from the step above would leave nothing to measure.
    for (float count : {0.0f, -3.0f, nan}) {
        F("_dashes/_count", count);
        ExpectArea(Covered(), 2 * 3.14159265f * 0.2f * 0.05f, "solid ring");
    }
    // A kind outside the table leaves the picture transparent.
    E("_shape_type", 12);
    EXPECT_EQ(Covered(), 0);
}

TEST_F(PrimitiveShapeTest, TheLayerSurvivesTheProjectFileWithoutItsViews) {
    E("_shape_type", 1);
    V("_size", {0.5f, 0.25f});
    // The text must hold both the prop's type name and its paint data. The steps after it work on
    // the live prop: removing it drops the view and the vector graphics, and adding it again makes
    // them anew while the parameters keep their values.
    const std::string json = Engine::Serial::Serialize(*root);
    EXPECT_NE(json.find("Quorvel.Data.DataShape2"), std::string::npos);
    EXPECT_NE(json.find("PaintData"), std::string::npos);
    shape->OnAddedOrRemoved(false);
    EXPECT_FALSE(shape->GetView());
    EXPECT_FALSE(shape->GetVectorGraphics());
    shape->OnAddedOrRemoved(true);
    ASSERT_TRUE(shape->GetView());
    ExpectArea(Covered(), 0.125f, "drawn again");
}

TEST_F(PrimitiveShapeTest, ThePaintedKindListsOnlyThePaintParameters) {
    E("_shape_type", 9);
    const auto& ui = shape->GetUIParams();
    EXPECT_FALSE(ui.contains("_shape_type"));
    // Comparing sizes catches shape parameters that slip into the list. After the kind changes the
    // list is asked for again, not read through the earlier reference.
    EXPECT_EQ(ui.size(), shape->PaintData->Params.size());
    E("_shape_type", 0);
    EXPECT_TRUE(shape->GetUIParams().contains("_radius"));
}

TEST(PrimitiveDrawer, EarClippingCoversAConcaveOutline) {
    // An L shape: a 2 x 2 square without its 1 x 1 corner, so its area is 3. Six points give 6 - 2
    // = 4 triangles, hence 12 indices.
    const std::vector<glm::vec2> l{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    const auto idx = PrimitiveDrawer::EarClip(l);
    ASSERT_EQ(idx.size(), 12u);
    float area = 0;
    for (size_t i = 0; i < idx.size(); i += 3) {
        const glm::vec2 a = l[idx[i]], b = l[idx[i + 1]], c = l[idx[i + 2]];
        // Absolute areas make the winding irrelevant, and a triangle that overlaps another or
        // covers the notch pushes the sum above 3.
        area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
    }
    EXPECT_NEAR(area, 3.0f, 1e-5f);
}

TEST(PrimitiveDrawer, DashIntervalsFollowCountSpacingAndSnapping) {
    Quorvel::Shapes::DashStyle d;
    d.Enabled = true;
    d.Count = 4;
    d.Spacing = 0.5f;
    // Each interval holds its start in x and its end in y, so the sum is the length actually
    // drawn: half of 8 at spacing 0.5.
    auto sum = [](const std::vector<glm::vec2>& v) {
        float s = 0;
        for (auto i : v) s += i.y - i.x;
        return s;
    };
    EXPECT_NEAR(sum(PrimitiveDrawer::DashIntervals(d, 8.0f, true)), 4.0f, 1e-4f);
    d.Snap = Quorvel::Shapes::DashSnap::EndToEnd;
    // Four dashes with three gaps between them fill a length of 7 when each is 1 long. End to end
    // means the first dash starts at 0 and the last one stops at 7.
    const auto ends = PrimitiveDrawer::DashIntervals(d, 7.0f, false);
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_NEAR(ends.front().x, 0.0f, 1e-4f);
    EXPECT_NEAR(ends.back().y, 7.0f, 1e-4f);
    // An infinite count must neither loop for ever nor return an empty list.
    d.Count = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(PrimitiveDrawer::DashIntervals(d, 7.0f, false).empty());
}

TEST(PrimitiveDrawer, AngledAndChevronDashesLeanTheirEndsAndKeepTheirArea) {
    auto area = [](const PrimitiveDrawer& d) {
        float a = 0.0f;
        for (size_t i = 0; i + 2 < d.Indices.size(); i += 3) {
            const glm::vec2 p = d.Vertices[d.Indices[i]], q = d.Vertices[d.Indices[i + 1]],
                            r = d.Vertices[d.Indices[i + 2]];
            a += 0.5f * std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y));
        }
        return a;
    };
    const glm::vec4 white(1.0f);
    auto draw = [&](Quorvel::Shapes::DashType type) {
        PrimitiveDrawer d;
        d.Dashes.Enabled = true;
        d.Dashes.Count = 2;
        d.Dashes.Spacing = 0.5f;
        d.Dashes.Snap = Quorvel::Shapes::DashSnap::EndToEnd;
        d.Dashes.Type = type;
        // The line runs along x with thickness 1, so its edges are at y = +0.5 and y = -0.5, and
        // the slant can be read straight from the x values.
        d.Line({0, 0}, {8, 0}, 1.0f, Quorvel::Shapes::LineCap::None, white, white);
        return d;
    };
    const auto basic = draw(Quorvel::Shapes::DashType::Basic);
    const auto angled = draw(Quorvel::Shapes::DashType::Angled);
    const auto chevron = draw(Quorvel::Shapes::DashType::Chevron);
    // Without this check, three empty meshes would pass the comparisons below as equal.
    ASSERT_GT(area(basic), 0.0f);
    EXPECT_NEAR(area(angled), area(basic), 1e-3f);
    EXPECT_NEAR(area(chevron), area(basic), 1e-3f);
    // The angled dash starts later on its left side (y = +0.5) than on its right.
    float leftStart = 1e9f, rightStart = 1e9f, tip = -1e9f;
    // The 0.4 limits pick the vertices on the two edges, and the minimum over all dashes finds
    // where the first one starts. A difference of 1 over a thickness of 1 is a 45 degree slant.
    for (const auto& v : angled.Vertices) {
        if (v.y > 0.4f) leftStart = std::min(leftStart, v.x);
        if (v.y < -0.4f) rightStart = std::min(rightStart, v.x);
    }
    EXPECT_NEAR(leftStart - rightStart, 1.0f, 1e-3f);
    // The chevron's point lies on the middle line past the band's end.
    float bandEnd = -1e9f;
    for (const auto& v : chevron.Vertices) {
        if (std::abs(v.y) < 1e-4f) tip = std::max(tip, v.x);
        if (v.y > 0.4f) bandEnd = std::max(bandEnd, v.x);
    }
    // The point leads the edge by half the thickness, so each half of the chevron also leans at 45
    // degrees.
    EXPECT_NEAR(tip - bandEnd, 0.5f, 1e-3f);
}

TEST(PrimitiveDrawer, RoundnessFilletsPolygonAndTriangleCorners) {
    auto area = [](const PrimitiveDrawer& d) {
        float a = 0.0f;
        for (size_t i = 0; i + 2 < d.Indices.size(); i += 3) {
            const glm::vec2 p = d.Vertices[d.Indices[i]], q = d.Vertices[d.Indices[i + 1]],
                            r = d.Vertices[d.Indices[i + 2]];
            a += 0.5f * std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y));
        }
        return a;
    };
    const glm::vec4 white(1.0f);
    struct Case {
        float roundness, minArea, maxArea;
    } hexagons[] = {{0.0f, 2.598f, 2.599f},
                    {0.5f, 2.45f, 2.597f},
                    {1.0f, 2.34f, 2.36f}}; // full: the inscribed circle, as 48 chords
    // With circumradius 1 a sharp hexagon has area 3 * sqrt(3) / 2 = 2.598. The inscribed circle
    // has radius sqrt(3) / 2, and 48 chords of it enclose 24 * 0.75 * sin(7.5 degrees) = 2.349.
    // The thickness of -1 gives the filled face.
    for (const auto& c : hexagons) {
        PrimitiveDrawer d;
        d.RegularPolygon(6, {0, 0}, 1.0f, 0.0f, -1.0f, white, c.roundness);
        EXPECT_GE(area(d), c.minArea) << c.roundness;
        EXPECT_LE(area(d), c.maxArea) << c.roundness;
        // Rounding may only cut corners, so no vertex may leave the circumscribed circle; the
        // small margin is for float error.
        for (const auto& v : d.Vertices) EXPECT_LE(glm::length(v), 1.0f + 1e-5f);
    }
    PrimitiveDrawer sharp, round;
    sharp.Triangle({0, 0}, {4, 0}, {0, 3}, -1.0f, white, white, white);
    round.Triangle({0, 0}, {4, 0}, {0, 3}, -1.0f, white, white, white, 0.5f);
    EXPECT_NEAR(area(sharp), 6.0f, 1e-4f);
    // The inscribed circle of this 3-4-5 triangle has radius 1 and area 3.14, so a result between
    // 5 and 5.95 means the corners are cut but far from fully rounded.
    EXPECT_LT(area(round), 6.0f - 0.05f);
    EXPECT_GT(area(round), 5.0f);
    // A broken value keeps the corners sharp.
    PrimitiveDrawer nan;
    nan.Triangle({0, 0}, {4, 0}, {0, 3}, -1.0f, white, white, white, std::nanf(""));
    EXPECT_NEAR(area(nan), 6.0f, 1e-4f);
}

TEST_F(PrimitiveShapeTest, APointSetAtAViewportPositionIsShownThere) {
    SetResolution(1920, 1080);
    auto* view = shape->GetView();
    ASSERT_TRUE(view);
    auto centre = shape->Get<PVector2>("_shape_center");
    struct Case {
        glm::vec3 at;
    } cases[] = {{{800.0f, 450.0f, 0.0f}}, {{123.0f, 777.0f, 5.0f}}, {{1590.0f, 12.5f, 0.0f}}};
    for (const auto& c : cases) {
        // A round trip: the viewport point is stored in the parameter as a canvas position, then
        // turned back into viewport pixels. Only x and y are compared, so the depth of 5 in the
        // second case must not shift them.
        view->SetWpos(c.at, *centre);
        const glm::vec2 back = view->GetWPos(*centre);
        EXPECT_NEAR(back.x, c.at.x, 0.05f);
        EXPECT_NEAR(back.y, c.at.y, 0.05f);
    }
    // The viewport's middle is the canvas centre.
    view->SetWpos({800.0f, 450.0f, 0.0f}, *centre);
    EXPECT_NEAR(centre->EvalVec2().x, 0.5f, 1e-4f);
    EXPECT_NEAR(centre->EvalVec2().y, 0.5f, 1e-4f);
}

TEST(ViewShapeBillboard, FlatKindsOfABillboardLayerFaceTheCamera) {
    using Quorvel::Shapes::ViewShape;
    using K = DataShape2::EKind;
    // Both flags must be set and the kind must be one that turns to the camera; the last three
    // rows each break one of these conditions.
    struct Case {
        K kind;
        bool billboard, is3D, uses;
    } cases[] = {{K::Disc, true, true, true},       {K::Line, true, true, true},
                 {K::Polyline, true, true, true},   {K::RegularPolygon, true, true, true},
                 {K::Rectangle, true, true, false}, {K::Disc, true, false, false},
                 {K::Disc, false, true, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ViewShape::UsesBillboard(static_cast<int>(c.kind), c.billboard, c.is3D), c.uses)
            << static_cast<int>(c.kind) << c.billboard << c.is3D;
    // A layer at (1, 2, 3), turned about y and scaled by 2: the position and scale stay, the turn is
    // the camera's.
    const glm::mat4 layer = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)), 1.2f,
                                                   glm::vec3(0, 1, 0)),
                                       glm::vec3(2.0f));
    const glm::quat cam = glm::angleAxis(0.3f, glm::vec3(1, 0, 0));
    const glm::mat4 m = ViewShape::Billboarded(layer, cam);
    // Translation, camera turn and scale are multiplied in that order; the layer's own turn of 1.2
    // about y must be gone from the result.
    const glm::mat4 want = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)) * glm::mat4_cast(cam) *
                           glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m[i][j], want[i][j], 1e-5f) << i << j;
}

TEST_F(PrimitiveShapeTest, ARadialGradientIsExactInsideALargeFace) {
    // A radius much smaller than the rectangle: every corner lies beyond it, yet the middle shows
    // the start colour and the colour changes with the distance, not with the corners.
    E("_shape_type", 1);
    V("_size", {0.8f, 0.5f});
    On("_fill/_enable");
    E("_fill/_type", 1);
    C("_fill/_start_color", {1, 0, 0, 1});
    C("_fill/_end_color", {0, 0, 1, 1});
    V("_fill/_start_pos", {0.0f, 0.0f});
    // 0.1 is 6.4 pixels, while the corners of the 51.2 x 32 pixel rectangle are about 30 pixels
    // from the centre. Colours worked out at the corners alone would be the end colour everywhere.
    F("_fill/_radius", 0.1f);
    const auto px = Picture();
    const auto mid = QvTest::PixelAt(px, kW, kW / 2, kH / 2);
    // The pixel's centre is 0.7 pixels from the origin, so about 11 percent of the end colour is
    // already mixed in; the limits leave room for that.
    EXPECT_GT(mid[0], 200) << "start colour at the origin";
    EXPECT_LT(mid[2], 60);
    const auto halfway = QvTest::PixelAt(px, kW, kW / 2 + 3, kH / 2); // 3.5 px of the 6.4 px radius
    EXPECT_NEAR(halfway[0], 255 * (1.0f - 3.5f / 6.4f), 30);
    const auto outside = QvTest::PixelAt(px, kW, kW / 2 + 12, kH / 2);
    EXPECT_GT(outside[2], 200);
    EXPECT_LT(outside[0], 30);
}
