/*
 * Tessellates small shapes whose area is known by hand and compares the triangles with that area
 * and with a bounding box. Area catches missing or surplus triangles, while ExpectInside catches
 * geometry that reaches too far, so most cases use both. Polygons go straight to the fill and
 * stroke calls; the circle is flattened first, and the last test sends a Bezier contour through
 * the whole scene path.
 */
#include "props/shapes/views/VectorTessellator.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

using namespace Quorvel::Shapes;

namespace {

constexpr float kPi = 3.14159265f;

// Sums the absolute area of each index triple, so winding does not matter and nothing cancels out.
// Triangles that overlap are counted twice; the expected stroke areas below rely on that at inner
// corners.
float Area(const TessellatedGeometry& g) {
    double sum = 0.0;
    for (size_t i = 0; i + 2 < g.Indices.size(); i += 3) {
        const glm::vec2 a = g.Vertices[g.Indices[i]], b = g.Vertices[g.Indices[i + 1]],
                        c = g.Vertices[g.Indices[i + 2]];
        sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
    }
    return static_cast<float>(sum);
}

// Turns a polygon into a contour of straight cubics. Each segment holds its anchor and two
// controls, at one and two thirds of the way to the next anchor; the segment's end is the anchor
// of the following one.
BezierContour Lines(const std::vector<glm::vec2>& pts, bool closed) {
    BezierContour c;
    c.Closed = closed;
    for (size_t i = 0; i < pts.size(); ++i) {
        // The index wraps, so the last segment's controls aim at the first point whether or not
        // the contour is closed.
        const glm::vec2 next = pts[(i + 1) % pts.size()];
        c.Segments.push_back({pts[i], pts[i] + (next - pts[i]) / 3.0f, pts[i] + 2.0f * (next - pts[i]) / 3.0f});
    }
    return c;
}

// Every vertex of the geometry lies within the box.
void ExpectInside(const TessellatedGeometry& g, glm::vec2 lo, glm::vec2 hi) {
    for (const auto& v : g.Vertices) {
        // The slack of 1e-4 absorbs float rounding for vertices lying exactly on the box.
        EXPECT_GE(v.x, lo.x - 1e-4f);
        EXPECT_GE(v.y, lo.y - 1e-4f);
        EXPECT_LE(v.x, hi.x + 1e-4f);
        EXPECT_LE(v.y, hi.y + 1e-4f);
    }
}

} // namespace

// The bow tie crosses itself at (1, 1). Its two triangles have base 2 and height 1, so area 1
// each, but wind in opposite directions. Under the non-zero rule both are filled, giving 2. The L
// is a 2 x 1 bar plus a unit square, giving 3.
TEST(VectorTessellator, FillsClosedContoursWithTheNonZeroRule) {
    const auto square = VectorTessellator::TessellateFill({{{0, 0}, {2, 0}, {2, 2}, {0, 2}}}, {1, 0, 0, 1});
    EXPECT_NEAR(Area(square), 4.0f, 1e-4f);
    EXPECT_EQ(square.Color, glm::vec4(1, 0, 0, 1));
    ExpectInside(square, {0, 0}, {2, 2});
    // A concave L shape.
    EXPECT_NEAR(Area(VectorTessellator::TessellateFill({{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}},
                                                       glm::vec4(1))),
                3.0f, 1e-4f);
    // A self-crossing bow tie: two triangles meeting at the crossing.
    EXPECT_NEAR(Area(VectorTessellator::TessellateFill({{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, glm::vec4(1))), 2.0f, 1e-4f);
    // Fewer than three points: nothing.
    EXPECT_TRUE(VectorTessellator::TessellateFill({{{0, 0}, {1, 1}}}, glm::vec4(1)).Indices.empty());
}

TEST(VectorTessellator, FlattensCurvesWithinTheOptions) {
    // The usual control distance for approximating a quarter of a unit circle with one cubic.
    const float k = 0.5522847f;
    BezierContour circle;
    circle.Closed = true;
    circle.Segments = {{{1, 0}, {1, k}, {k, 1}},
                       {{0, 1}, {-k, 1}, {-1, k}},
                       {{-1, 0}, {-1, -k}, {-k, -1}},
                       {{0, -1}, {k, -1}, {1, -k}}};
    TessellationOptions o;
    const auto pts = VectorTessellator::Flatten(circle, o);
    // An assertion rather than an expectation, because front() and back() below need a non-empty
    // list.
    ASSERT_GT(pts.size(), 40u);
    EXPECT_NE(pts.front(), pts.back()); // closed contours do not repeat the start
    for (const auto& p : pts) EXPECT_NEAR(glm::length(p), 1.0f, 0.001f);
    for (size_t i = 0; i < pts.size(); ++i) {
        // The wrapped index includes the closing chord from the last point to the first, which the
        // list does not spell out.
        const glm::vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        // Chord sagitta of an arc of radius 1: within the chord deviation.
        const float chord = glm::length(b - a);
        // The gap between chord and arc is 1 - sqrt(1 - chord^2 / 4); a chord of 0.1 gives about
        // 0.00125. The max keeps rounding from handing sqrt a negative number.
        EXPECT_LE(1.0f - std::sqrt(std::max(0.0f, 1.0f - chord * chord / 4.0f)), o.MaxCordDeviation);
    }
    const auto fill = VectorTessellator::TessellateFill({pts}, glm::vec4(1));
    // Chords cut slivers off the disc, so the area only comes near pi.
    EXPECT_NEAR(Area(fill), kPi, 0.01f);
}

TEST(VectorTessellator, StrokeCapsAddTheirArea) {
    const std::vector<glm::vec2> line{{0, 0}, {4, 0}};
    const float h = 0.5f;
    struct Case {
        PathEnding cap;
        float area;
        float reach; // how far beyond the end points the stroke goes
    };
    // With h = 0.5 the body is 4 x 1 = 4. Square caps add two 0.5 x 1 pieces, making 5; round caps
    // add two half discs, together one disc of radius 0.5, making about 4.785.
    const Case cases[] = {
        {PathEnding::Chop, 4 * 2 * h, 0.0f},
        {PathEnding::Square, 4 * 2 * h + 2 * (2 * h * h), h},
        {PathEnding::Round, 4 * 2 * h + kPi * h * h, h},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cap));
        VectorStroke stroke;
        stroke.HalfThickness = h;
        stroke.Head = stroke.Tail = c.cap;
        const auto g = VectorTessellator::TessellateStroke(line, false, stroke);
        EXPECT_NEAR(Area(g), c.area, 0.01f);
        ExpectInside(g, {-c.reach, -h}, {4 + c.reach, h});
    }
    // Zero and negative thickness must both give no triangles, not a degenerate or mirrored
    // stroke.
    VectorStroke none;
    none.HalfThickness = 0.0f;
    EXPECT_TRUE(VectorTessellator::TessellateStroke(line, false, none).Indices.empty());
    none.HalfThickness = -1.0f;
    EXPECT_TRUE(VectorTessellator::TessellateStroke(line, false, none).Indices.empty());
}

TEST(VectorTessellator, StrokeCornersShapeTheOuterSide) {
    // A right angle at (4, 0): the outer corner is towards (+x, -y).
    const std::vector<glm::vec2> corner{{0, 0}, {4, 0}, {4, 4}};
    const float h = 0.5f;
    struct Case {
        PathCorner join;
        float cornerArea; // the outer piece besides the two edge quads
        float reachX, reachY;
    };
    // With h = 0.5 the outer piece is a full square of 0.25 when tipped, half of it (0.125) when
    // bevelled, and a quarter disc of about 0.196 when round. The reach is the same for all three
    // because the edge quads alone already extend to x = 4.5 and y = -0.5.
    const Case cases[] = {
        {PathCorner::Tipped, h * h, 4 + h, -h},
        {PathCorner::Beveled, h * h / 2, 4 + h, -h},
        {PathCorner::Round, kPi * h * h / 4, 4 + h, -h},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.join));
        VectorStroke stroke;
        stroke.HalfThickness = h;
        stroke.Head = stroke.Tail = PathEnding::Chop;
        stroke.Corners = c.join;
        const auto g = VectorTessellator::TessellateStroke(corner, false, stroke);
        // Each edge quad is 4 x 1. They overlap on the inner side of the corner, and Area counts
        // that overlap twice, so the sum is 8 plus the outer piece.
        EXPECT_NEAR(Area(g), 2 * (4 * 2 * h) + c.cornerArea, 0.01f);
        ExpectInside(g, {0, c.reachY}, {c.reachX, 4});
    }
    // A sharp turn mitres past the limit: bevelled instead of a long tip.
    VectorStroke tipped;
    tipped.HalfThickness = h;
    tipped.Head = tipped.Tail = PathEnding::Chop;
    tipped.Corners = PathCorner::Tipped;
    // The edges meet at about 0.05 radians, so an unlimited mitre would reach roughly 0.5 /
    // sin(0.025), or 20 units, from the corner. The box stops at x = 5.
    const auto sharp = VectorTessellator::TessellateStroke({{0, 0}, {4, 0}, {0, 0.2f}}, false, tipped);
    ExpectInside(sharp, {-1, -1}, {4 + 2 * h, 1});
}

TEST(VectorTessellator, ClosedStrokesJoinTheClosingCornerWithoutCaps) {
    VectorStroke stroke;
    stroke.HalfThickness = 0.25f;
    // Square caps are chosen so that a wrongly drawn one shows up. At (0, 0) each would add 0.5 x
    // 0.25 = 0.125 and still fit the box, so the area check is the one that would notice.
    stroke.Head = stroke.Tail = PathEnding::Square;
    stroke.Corners = PathCorner::Tipped;
    const std::vector<glm::vec2> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const auto closed = VectorTessellator::TessellateStroke(square, true, stroke);
    ExpectInside(closed, {-0.25f, -0.25f}, {2.25f, 2.25f});
    // Four edge quads and four mitred corners (inner overlaps counted twice).
    EXPECT_NEAR(Area(closed), 4 * (2 * 0.5f) + 4 * 0.0625f, 0.01f);
    // Whole scene: fill first, then stroke, one geometry each.
    VectorShape shape;
    shape.Contours.push_back(Lines(square, true));
    shape.Fill = VectorFill{{0, 1, 0, 1}};
    shape.Stroke = stroke;
    const auto scene = VectorTessellator::TessellateScene({shape}, TessellationOptions{});
    // Both entries must exist before the first is indexed; the fill comes first so that the stroke
    // lies on top of it.
    ASSERT_EQ(scene.size(), 2u);
    EXPECT_EQ(scene[0].Color, glm::vec4(0, 1, 0, 1));
    EXPECT_NEAR(Area(scene[0]), 4.0f, 1e-3f);
}
