// Outline flattening and the two tessellation runs of a glyph: face triangles and boundaries.
#include "FontFixtures.h"

#include "engine/log/Log.h"
#include "props/text/extrudo/CubicBezierCurve.h"
#include "props/text/extrudo/GlyphContourTesselator.h"
#include "props/text/extrudo/IPathBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Halvane::Extrudo;

namespace {

// Shoelace sum over the ring, where the modulo joins the last point to the first; z is ignored.
// Counter-clockwise with y up is positive: (0,0), (2,0), (2,2), (0,2) sums to 8 and gives 4.
double SignedArea(const std::vector<glm::vec3>& pts) {
    double a = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto &p = pts[i], &q = pts[(i + 1) % pts.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a / 2;
}

// Here i is an offset into the index list, a multiple of three, not a triangle number. The z of
// the cross product gives the full signed area only because faces lie flat in the xy plane;
// clockwise comes out negative.
double TriangleArea(const GlyphContourTesselator& t, size_t i) {
    const auto& v = t.Verticies();
    const auto& e = t.Indices();
    return glm::cross(v[e[i + 1]] - v[e[i]], v[e[i + 2]] - v[e[i]]).z / 2.0;
}

// Every face triangle is non-degenerate and wound to face -z (clockwise seen with y up).
void ExpectFaceTriangles(const GlyphContourTesselator& t) {
    // Stops here on a partial triangle, as the loop reads i + 1 and i + 2 without a bounds check.
    ASSERT_EQ(t.Indices().size() % 3, 0u);
    for (size_t i = 0; i < t.Indices().size(); i += 3) EXPECT_LT(TriangleArea(t, i), 0.0) << "triangle " << i / 3;
    ASSERT_EQ(t.Normals().size(), t.Verticies().size());
    for (const auto& n : t.Normals()) EXPECT_EQ(n, glm::vec3(0, 0, -1));
}

double FaceArea(const GlyphContourTesselator& t) {
    double a = 0;
    // Clockwise triangles have negative area, so subtracting them yields a positive total; one
    // wound the other way would lower it.
    for (size_t i = 0; i < t.Indices().size(); i += 3) a -= TriangleArea(t, i);
    return a;
}

// The listener holds this, so it has to be removed before messages is destroyed; the destructor
// body runs ahead of the members' destruction and does that. Texts are copied, since a string_view
// need not outlive the callback.
struct LogCapture {
    LogCapture() {
        id = Engine::Log::AddListener(
            [this](Engine::LogType, std::string_view m, std::string_view) { messages.emplace_back(m); });
    }
    ~LogCapture() { Engine::Log::RemoveListener(id); }
    bool Has(const std::string& m) const { return std::find(messages.begin(), messages.end(), m) != messages.end(); }
    int id;
    std::vector<std::string> messages;
};

// Builds a glyph straight from commands, without a font. Callers pass .get() on the returned
// temporary, which lives until the end of the full expression and so through the whole
// ApplyTesselator call.
std::shared_ptr<Glyph> PathGlyph(std::vector<PathCommand> commands) {
    auto g = std::make_shared<Glyph>();
    g->Index = 1;
    g->Path = std::make_shared<GlyphPath>();
    g->Path->Commands = std::move(commands);
    return g;
}

} // namespace

TEST(CubicBezierCurve, FlatSegmentAddsOnlyItsEnd) {
    // The inner control points are only 0.001 off the chord against a tolerance of 0.01, so
    // Flatten returns just the start and the end.
    const CubicBezierCurve c({{0, 0, 0}, {1, 0.001f, 0}, {2, -0.001f, 0}, {3, 0, 0}});
    const auto pts = c.Flatten(0.01);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts.back(), glm::vec3(3, 0, 0));
}

TEST(CubicBezierCurve, PointCountFollowsFlatness) {
    struct Case {
        float bulge; // both control points this far off the chord: flatness bulge / 2
        size_t points;
    };
    const double tol = 0.01;
    // Bulges 1 and 10 both expect 10 points: between them the count no longer grows with the
    // curve.
    for (const Case& k : {Case{0.0102f, 3}, Case{0.09f, 5}, Case{1.0f, 10}, Case{10.0f, 10}}) {
        const CubicBezierCurve c({{0, 0, 0}, {1, k.bulge, 0}, {2, k.bulge, 0}, {3, 0, 0}});
        std::vector<glm::vec3> out;
        c.FlattenSegment(0, tol, out);
        EXPECT_EQ(out.size(), k.points) << "bulge " << k.bulge;
        ASSERT_FALSE(out.empty());
        EXPECT_NEAR(out.back().x, 3, 1e-4f);
        EXPECT_NEAR(out.back().y, 0, 1e-4f);
        // Forward differencing stays on the curve.
        for (size_t i = 0; i < out.size(); ++i) {
            // FlattenSegment leaves out the start point, so out[i] belongs to t = (i + 1) / n: of
            // 5 points the first is at 0.2 and the last at 1.
            const float t = float(i + 1) / float(out.size());
            EXPECT_NEAR(glm::distance(out[i], c.DeCasteljau(0, t)), 0.0f, 1e-4f);
        }
    }
}

TEST(CubicBezierCurve, ChainedSegmentsEndOnTheLastControlPoint) {
    // Two cubics share the point (1, 0, 0), so n segments take 3n + 1 control points, here 7.
    const CubicBezierCurve c({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {1, -1, 0}, {2, -1, 0}, {2, 0, 0.5f}});
    const auto pts = c.Flatten(-0.01); // the tolerance's sign is ignored
    EXPECT_EQ(pts.front(), glm::vec3(0, 0, 0));
    EXPECT_EQ(pts.back(), glm::vec3(2, 0, 0.5f)) << "the last control point, z included";
    EXPECT_GT(pts.size(), 6u);
    // At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8: x = 3/8 + 1/8 = 0.5 and y = 3/8 + 3/8 = 0.75,
    // both exact in float.
    EXPECT_EQ(c.DeCasteljau(0, 0.5f), glm::vec3(0.5f, 0.75f, 0));
}

TEST(GlyphContourTesselator, StraightOutlineKeepsItsPoints) {
    GlyphContourTesselator t(0.01, true);
    t.BeginRead(1);
    // Counter-clockwise square with a doubled point and a closing point that repeats the first.
    t.MoveTo(0, 0);
    t.LineTo(2, 0);
    t.LineTo(2, 0);
    t.LineTo(2, 2);
    t.LineTo(0, 2);
    t.LineTo(0, 0);
    t.CloseContour();
    t.EndRead();
    ASSERT_EQ(t.Contours.size(), 1u);
    auto pts = t.Contours[0].VertexList();
    ASSERT_EQ(pts.size(), 4u);
    // Taken before the sort below, which breaks up the ring order the area depends on.
    EXPECT_LT(SignedArea(pts), 0.0) << "outer boundaries run clockwise";
    // Sorting by x, then y, lets the comparison hold whichever corner the boundary starts at.
    auto key = [](const glm::vec3& a, const glm::vec3& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(pts.begin(), pts.end(), key);
    EXPECT_EQ(pts, (std::vector<glm::vec3>{{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {2, 2, 0}}));
    EXPECT_EQ(t.Contours[0].Normal, glm::vec3(0, 0, -1));
    EXPECT_EQ(t.Indices().size(), 6u);
    ExpectFaceTriangles(t);
    EXPECT_NEAR(FaceArea(t), 4.0, 1e-9);
}

TEST(GlyphContourTesselator, QuadraticEqualsItsCubic) {
    auto run = [](bool quadratic) {
        GlyphContourTesselator t(0.01, true);
        t.BeginRead(1);
        t.MoveTo(0, 0);
        if (quadratic) {
            t.Curve3(1, 2, 2, 0);
        } else {
            const glm::vec3 p0(0, 0, 0), q(1, 2, 0), e(2, 0, 0);
            // A quadratic becomes a cubic by placing each control point two thirds of the way from
            // an end to q: (0.667, 1.333) and (1.333, 1.333). The two results are compared for
            // exact equality, so even the rounding of this factor counts.
            const glm::vec3 c1 = p0 + (q - p0) * 0.6666667f, c2 = e + (q - e) * 0.6666667f;
            t.Curve4(c1.x, c1.y, c2.x, c2.y, 2, 0);
        }
        t.CloseContour();
        t.EndRead();
        return t.Contours.at(0).VertexList();
    };
    const auto q = run(true);
    // Rules out a pass in which both runs merely produced the same few straight points.
    EXPECT_GT(q.size(), 4u);
    EXPECT_EQ(q, run(false));
}

TEST(GlyphContourTesselator, UnclosedLastContourIsLost) {
    GlyphContourTesselator t(0.01, true);
    t.BeginRead(2);
    t.MoveTo(0, 0);
    t.LineTo(1, 0);
    t.LineTo(1, 1);
    t.MoveTo(5, 5); // closes the first contour
    t.LineTo(6, 5);
    t.LineTo(6, 6);
    // EndRead does not close an open contour, while MoveTo does, so only the first triangle, with
    // area 0.5, remains.
    t.EndRead();
    ASSERT_EQ(t.Contours.size(), 1u);
    EXPECT_NEAR(std::abs(SignedArea(t.Contours[0].Vertices())), 0.5, 1e-9);
    EXPECT_EQ(t.Indices().size(), 3u);
}

TEST(GlyphContourTesselator, OverlappingContoursMergeIntoOneBoundary) {
    GlyphContourTesselator t(0.01, true);
    t.BeginRead(2);
    // Squares from (0,0) to (2,2) and from (1,1) to (3,3) cover 4 + 4 - 1 = 7. The merged outline
    // loses the corners (2,2) and (1,1) and gains the crossings (2,1) and (1,2), which keeps it at
    // 8 points.
    for (float o : {0.0f, 1.0f}) {
        t.MoveTo(o, o);
        t.LineTo(o + 2, o);
        t.LineTo(o + 2, o + 2);
        t.LineTo(o, o + 2);
        t.CloseContour();
    }
    t.EndRead();
    ASSERT_EQ(t.Contours.size(), 1u);
    EXPECT_EQ(t.Contours[0].Count(), 8);
    EXPECT_NEAR(SignedArea(t.Contours[0].Vertices()), -7.0, 1e-6);
    ExpectFaceTriangles(t);
    EXPECT_NEAR(FaceArea(t), 7.0, 1e-6) << "the overlap is covered once";
}

TEST(GlyphContourTesselator, BlankAndDegenerateInput) {
    GlyphContourTesselator t(0.01, true);
    t.BeginRead(0);
    t.MoveTo(0, 0);
    t.LineTo(1, 0); // two points: dropped
    t.CloseContour();
    t.EndRead();
    EXPECT_TRUE(t.Verticies().empty());
    EXPECT_TRUE(t.Indices().empty());
    EXPECT_TRUE(t.Normals().empty());
    EXPECT_TRUE(t.Contours.empty());
}

TEST(OpenCSPathBuilder, MissingInputsAreLoggedAndReadNothing) {
    auto font = std::make_shared<QvTest::FakeFont>();
    OpenCSPathBuilder builder(font);
    GlyphContourTesselator t(0.01, true);
    LogCapture log;
    // Each call lacks a different input. Has compares the whole message, so the logged texts must
    // match exactly.
    builder.ApplyTesselator(nullptr, PathGlyph({}).get());
    builder.ApplyTesselator(&t, nullptr);
    Glyph noPath;
    builder.ApplyTesselator(&t, &noPath);
    EXPECT_TRUE(log.Has("tesselator is null"));
    EXPECT_TRUE(log.Has("glyph is null"));
    EXPECT_TRUE(log.Has("glyphpath is null"));
    EXPECT_TRUE(t.Indices().empty());
}

TEST(OpenCSPathBuilder, CommandsAreScaledToLayoutUnits) {
    auto font = std::make_shared<QvTest::FakeFont>();
    font->unitsPerEm = 1000;
    OpenCSPathBuilder builder(font);
    GlyphContourTesselator t(0.01, true);
    // The 'X' command has to be skipped: read as a point, 9, 9 would add a corner at 0.012, 0.012
    // and the area would no longer be 1.
    builder.ApplyTesselator(
        &t, PathGlyph({{'M', 0, 0}, {'L', 750, 0}, {'X', 9, 9}, {'L', 750, 750}, {'L', 0, 750}, {'Z'}}).get());
    ASSERT_EQ(t.Contours.size(), 1u);
    EXPECT_NEAR(std::abs(SignedArea(t.Contours[0].Vertices())), 1.0, 1e-5) << "750 units at 4/3 per 1000";
}

TEST(GlyphTessellation, LetterOHasAHole) {
    EXTRUDO_REQUIRE_FONT(font, "NotoSans-Regular.ttf");
    OpenCSPathBuilder builder(font);
    GlyphContourTesselator t(0.01, true);
    builder.ApplyTesselator(&t, font->GetGlyph(u'O').get());
    ASSERT_EQ(t.Contours.size(), 2u);
    // The order of the two contours is left open, hence min and max below.
    const double a0 = SignedArea(t.Contours[0].Vertices()), a1 = SignedArea(t.Contours[1].Vertices());
    EXPECT_LT(std::min(a0, a1), 0.0) << "outer clockwise";
    EXPECT_GT(std::max(a0, a1), 0.0) << "hole counter-clockwise";
    ExpectFaceTriangles(t);
    // The areas have opposite signs: an outer of -5 and a hole of 3 would sum to -2, a ring of 2.
    EXPECT_NEAR(FaceArea(t), -(a0 + a1), 1e-4 * std::abs(a0 + a1)) << "the face covers the ring only";
    // The middle of the O is left empty.
    const auto& v = t.Verticies();
    glm::vec3 lo = v[0], hi = v[0];
    for (const auto& p : v) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const glm::vec2 m = glm::vec2(lo + hi) * 0.5f;
    for (size_t i = 0; i < t.Indices().size(); i += 3) {
        const glm::vec2 a(v[t.Indices()[i]]), b(v[t.Indices()[i + 1]]), c(v[t.Indices()[i + 2]]);
        // The sign tells on which side of the edge from p to q the centre m lies. Faces are
        // clockwise, so m is inside when all three values are zero or less; a centre right on an
        // edge counts as covered.
        auto side = [&](glm::vec2 p, glm::vec2 q) { return (q.x - p.x) * (m.y - p.y) - (q.y - p.y) * (m.x - p.x); };
        const bool inside = side(a, b) <= 0 && side(b, c) <= 0 && side(c, a) <= 0;
        EXPECT_FALSE(inside) << "triangle " << i / 3 << " covers the middle";
    }
}

TEST(GlyphTessellation, SameGlyphTwiceGivesTheSameResult) {
    EXTRUDO_REQUIRE_FONT(font, "NotoSansCJK-Regular.ttc");
    OpenCSPathBuilder builder(font);
    GlyphContourTesselator a(0.01, true), b(0.01, true);
    builder.ApplyTesselator(&a, font->GetGlyph(u'\u6C38').get()); // a CFF glyph with crossing strokes
    builder.ApplyTesselator(&b, font->GetGlyph(u'\u6C38').get());
    // Two empty results would also compare equal.
    ASSERT_FALSE(a.Indices().empty());
    EXPECT_EQ(a.Verticies(), b.Verticies());
    EXPECT_EQ(a.Indices(), b.Indices());
    // Equal counts are needed first, as the loop indexes both lists.
    ASSERT_EQ(a.Contours.size(), b.Contours.size());
    for (size_t i = 0; i < a.Contours.size(); ++i) EXPECT_EQ(a.Contours[i].Vertices(), b.Contours[i].Vertices());
    ExpectFaceTriangles(a);
}
