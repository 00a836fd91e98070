#include "props/shapes/views/VectorGraphicExtension.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

using namespace Quorvel::Shapes;

namespace {

// A straight cubic from a to b with its controls at the thirds: parameter and length fraction agree.
BezierPathSegment Straight(glm::vec2 a, glm::vec2 b) { return {a, a + (b - a) / 3.0f, a + 2.0f * (b - a) / 3.0f}; }

BezierContour Polyline(const std::vector<glm::vec2>& pts, bool closed = false) {
    BezierContour c;
    c.Closed = closed;
    for (size_t i = 0; i < pts.size(); ++i) {
        const glm::vec2 next = pts[(i + 1) % pts.size()];
        c.Segments.push_back(Straight(pts[i], next));
    }
    return c;
}

// Arc length by a fine Simpson rule, the reference for the measured lengths.
float ReferenceLength(const BezierSegment& c) {
    const int n = 20000;
    double sum = 0.0;
    for (int i = 0; i <= n; ++i) {
        const float u = static_cast<float>(i) / n;
        const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        sum += w * glm::length(Bezier::Derivative(c, u));
    }
    return static_cast<float>(sum / (3.0 * n));
}

void ExpectVec(glm::vec2 got, glm::vec2 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

} // namespace

TEST(VectorGraphicExtension, SegmentsLengthsMeasureEachCubicToThePrecision) {
    const float k = 0.5522847f; // quarter circles of radius 1
    struct Case {
        const char* name;
        BezierContour contour;
        size_t cubics;
    };
    const Case cases[] = {
        {"open polyline", Polyline({{0, 0}, {4, 0}, {4, 3}}), 2},
        {"closed polyline", Polyline({{0, 0}, {4, 0}, {4, 3}}, true), 3},
        {"open curve", BezierContour{{{{1, 0}, {1, k}, {k, 1}}, {{0, 1}, {-k, 1}, {-1, k}}, {{-1, 0}, {}, {}}}, false},
         2},
        {"closed single anchor", BezierContour{{{{0, 0}, {3, 2}, {-1, 5}}}, true}, 1},
        {"empty open", BezierContour{}, 0},
        {"single open anchor", BezierContour{{{{1, 1}, {2, 2}, {3, 3}}}, false}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BezierSegment> cubics;
        const auto lengths = VectorGraphicExtension::SegmentsLengths(c.contour.Segments, c.contour.Closed, 0.001f,
                                                                     cubics);
        ASSERT_EQ(lengths.size(), c.cubics);
        ASSERT_EQ(cubics.size(), c.cubics);
        for (size_t i = 0; i < lengths.size(); ++i) EXPECT_NEAR(lengths[i], ReferenceLength(cubics[i]), 0.001f) << i;
    }
    std::vector<BezierSegment> cubics;
    const auto tri = VectorGraphicExtension::SegmentsLengths(Polyline({{0, 0}, {4, 0}, {4, 3}}, true).Segments, true,
                                                             0.001f, cubics);
    EXPECT_NEAR(tri[0], 4.0f, 1e-4f);
    EXPECT_NEAR(tri[1], 3.0f, 1e-4f);
    EXPECT_NEAR(tri[2], 5.0f, 1e-4f);
    ExpectVec(cubics[2].P0, {4, 3});
    ExpectVec(cubics[2].P3, {0, 0});
}

TEST(VectorGraphicExtension, SamplePathSpacesSamplesPerCubic) {
    struct Case {
        const char* name;
        int count;
        BezierContour contour;
        std::vector<std::pair<int, float>> want; // (index, t)
    };
    const Case cases[] = {
        // k = 10: no sample at 0.9, since 9 is not below k - 1.
        {"length 10, count 10",
         10,
         Polyline({{0, 0}, {10, 0}}),
         {{0, 0}, {0, 0.1f}, {0, 0.2f}, {0, 0.3f}, {0, 0.4f}, {0, 0.5f}, {0, 0.6f}, {0, 0.7f}, {0, 0.8f}, {0, 1}}},
        {"k = 2 adds nothing inside", 2, Polyline({{0, 0}, {10, 0}}), {{0, 0}, {0, 1}}},
        {"k = 3", 3, Polyline({{0, 0}, {10, 0}}), {{0, 0}, {0, 1.0f / 3.0f}, {0, 1}}},
        {"k below 2", 1, Polyline({{0, 0}, {10, 0}}), {{0, 0}, {0, 1}}},
        // Lengths 2 and 6, spacing 1: restarted at the second cubic.
        {"two cubics",
         8,
         Polyline({{0, 0}, {2, 0}, {2, 6}}),
         {{0, 0}, {1, 0}, {1, 1 / 6.0f}, {1, 2 / 6.0f}, {1, 3 / 6.0f}, {1, 4 / 6.0f}, {1, 1}}},
        {"zero length", 4, Polyline({{1, 1}, {1, 1}, {1, 1}}), {{0, 0}, {1, 0}, {1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto samples = VectorGraphicExtension::SamplePath(c.count, c.contour);
        ASSERT_EQ(samples.size(), c.want.size());
        const auto cubics = Bezier::Cubics(c.contour);
        for (size_t i = 0; i < samples.size(); ++i) {
            EXPECT_EQ(samples[i].Index, c.want[i].first) << i;
            EXPECT_NEAR(samples[i].T, c.want[i].second, 1e-4f) << i;
            ExpectVec(samples[i].Point, Bezier::Eval(cubics[static_cast<size_t>(samples[i].Index)], samples[i].T));
        }
    }
    // The last sample is the end point of the last cubic.
    const auto s = VectorGraphicExtension::SamplePath(10, Polyline({{0, 0}, {10, 0}}));
    ExpectVec(s.back().Point, {10, 0});
    ExpectVec(s[3].Point, {3, 0});
}

TEST(VectorGraphicExtension, ReSamplePathKeepsSegmentAndParameterOnAChangedContour) {
    const auto samples = VectorGraphicExtension::SamplePath(8, Polyline({{0, 0}, {2, 0}, {2, 6}}));
    const auto moved = Polyline({{0, 0}, {0, 4}, {8, 4}});
    const auto points = VectorGraphicExtension::ReSamplePath(samples, moved);
    ASSERT_EQ(points.size(), samples.size());
    ExpectVec(points[0], {0, 0});
    ExpectVec(points[1], {0, 4});
    ExpectVec(points[3], {8.0f * 2.0f / 6.0f, 4});
    ExpectVec(points.back(), {8, 4});
    // A contour with fewer cubics: the samples it cannot hold are left out.
    EXPECT_EQ(VectorGraphicExtension::ReSamplePath(samples, Polyline({{0, 0}, {1, 0}})).size(), 1u);
}

TEST(VectorGraphicExtension, EvalPathAtLengthFractions) {
    struct Case {
        const char* name;
        BezierContour contour;
        float t;
        glm::vec2 point, tangent;
    };
    const glm::vec2 a(1, 2), b(5, 2);
    const Case cases[] = {
        // Controls on their own anchors: the closed two-anchor contour is the segment A to B.
        // The tangent is the way back's, on which t L falls.
        {"straight two-point closed", BezierContour{{{a, a, b}, {b, b, a}}, true}, 0.75f, a + 0.75f * (b - a), {-1, 0}},
        {"straight two-point clamps", BezierContour{{{a, a, b}, {b, b, a}}, false}, 1.5f, b, {1, 0}},
        // Lengths 1 and 3: t L = 2 lies a third into the second cubic.
        {"second cubic", Polyline({{0, 0}, {1, 0}, {1, 3}}), 0.5f, {1, 1}, {0, 1}},
        {"end", Polyline({{0, 0}, {1, 0}, {1, 3}}), 1.0f, {1, 3}, {0, 1}},
        {"beyond the end", Polyline({{0, 0}, {1, 0}, {1, 3}}), 2.0f, {1, 3}, {0, 1}},
        {"start", Polyline({{0, 0}, {1, 0}, {1, 3}}), 0.0f, {0, 0}, {1, 0}},
        {"negative extrapolates the first cubic", Polyline({{0, 0}, {1, 0}, {1, 3}}), -0.25f, {-1, 0}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        glm::vec2 normal(9), tangent(9);
        const glm::vec2 p = VectorGraphicExtension::EvalPath(c.t, c.contour, normal, tangent);
        ExpectVec(p, c.point, 1e-3f);
        ExpectVec(tangent, c.tangent, 1e-3f);
        ExpectVec(normal, {-tangent.y, tangent.x}, 1e-6f);
    }
    // Zero length falls through to the last cubic at its end.
    glm::vec2 n, t;
    ExpectVec(VectorGraphicExtension::EvalPath(0.3f, Polyline({{2, 2}, {2, 2}, {2, 2}}), n, t), {2, 2});
    EXPECT_EQ(t, glm::vec2(0.0f));
}

TEST(VectorGraphicExtension, TrimPathKeepsTheLengthRange) {
    // A single straight cubic of length 4: the end cut applies to the already shortened piece.
    {
        const auto out = VectorGraphicExtension::TrimPath(0.25f, 0.75f, Polyline({{0, 0}, {4, 0}}));
        EXPECT_FALSE(out.Closed);
        ASSERT_EQ(out.Segments.size(), 2u);
        const auto cubics = Bezier::Cubics(out);
        ASSERT_EQ(cubics.size(), 1u);
        const BezierSegment want{{1, 0}, {1 + 2 / 3.0f, 0}, {2 + 1 / 3.0f, 0}, {3, 0}};
        ExpectVec(cubics[0].P0, want.P0);
        ExpectVec(cubics[0].P1, want.P1);
        ExpectVec(cubics[0].P2, want.P2);
        ExpectVec(cubics[0].P3, want.P3);
    }
    // A curved cubic: the kept piece is the sub-curve from parameter 0.25 to 0.75.
    {
        const BezierContour curve{{{{0, 0}, {1, 3}, {3, 3}}, {{4, 0}, {}, {}}}, false};
        const auto cubic = Bezier::Cubics(curve)[0];
        const auto out = Bezier::Cubics(VectorGraphicExtension::TrimPath(0.25f, 0.75f, curve));
        ASSERT_EQ(out.size(), 1u);
        for (float u : {0.0f, 0.3f, 0.5f, 1.0f})
            ExpectVec(Bezier::Eval(out[0], u), Bezier::Eval(cubic, 0.25f + 0.5f * u), 1e-4f);
    }
    // Across two cubics of length 2: the start cut in the first, the end cut in the second.
    {
        const auto out = Bezier::Cubics(
            VectorGraphicExtension::TrimPath(0.25f, 0.75f, Polyline({{0, 0}, {2, 0}, {2, 2}})));
        ASSERT_EQ(out.size(), 2u);
        ExpectVec(out[0].P0, {1, 0});
        ExpectVec(out[0].P3, {2, 0});
        ExpectVec(out[1].P0, {2, 0});
        ExpectVec(out[1].P3, {2, 1});
    }
    // (0, 1) of a closed contour: the whole path, open, the closing cubic an ordinary last one.
    {
        const auto square = Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
        const auto out = VectorGraphicExtension::TrimPath(0.0f, 1.0f, square);
        EXPECT_FALSE(out.Closed);
        ASSERT_EQ(out.Segments.size(), 5u);
        const auto cubics = Bezier::Cubics(out);
        ASSERT_EQ(cubics.size(), 4u);
        ExpectVec(cubics[3].P0, {0, 1});
        ExpectVec(cubics[3].P3, {0, 0});
    }
    // Start past the end of the path keeps nothing; start after end leaves a degenerate piece.
    EXPECT_TRUE(VectorGraphicExtension::TrimPath(1.5f, 2.0f, Polyline({{0, 0}, {4, 0}})).Segments.empty());
    const auto reversed = Bezier::Cubics(VectorGraphicExtension::TrimPath(0.75f, 0.25f, Polyline({{0, 0}, {4, 0}})));
    ASSERT_EQ(reversed.size(), 1u);
    ExpectVec(reversed[0].P0, {3, 0});
    ExpectVec(reversed[0].P3, {3, 0});
}

TEST(VectorGraphicExtension, AdaptiveQuadraticApproxSplitPoint) {
    // d = P3 - 3 P2 + 3 P1 - P0 = (2, 0): (0.001 * 10.392305 / 1)^(1/3).
    EXPECT_NEAR(VectorGraphicExtension::AdaptiveQuadraticApproxSplitPoint({{0, 0}, {0, 0}, {0, 0}, {2, 0}}, 0.001f),
                0.218223f, 1e-5f);
    // Larger third differences split earlier; a precision 8 times larger doubles the parameter.
    const BezierSegment s{{0, 0}, {1, 4}, {3, -4}, {4, 0}};
    const float u = VectorGraphicExtension::AdaptiveQuadraticApproxSplitPoint(s, 0.001f);
    EXPECT_NEAR(VectorGraphicExtension::AdaptiveQuadraticApproxSplitPoint(s, 0.008f), 2.0f * u, 1e-5f);
}
