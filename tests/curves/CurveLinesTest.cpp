#include "ui/curves/CurveLines.h"

#include <gtest/gtest.h>

using Quorvel::EEasing;
using Quorvel::EInterpolation;
using Quorvel::UI::CurveLines;

namespace {
constexpr int S = CurveLines::Segments;
std::vector<glm::vec2> Line() { return std::vector<glm::vec2>(S + 1, glm::vec2(-1.0f)); }
} // namespace

TEST(CurveLinesTest, HoldRunsFlatThenStepsAtTheEnd) {
    auto pts = Line();
    ASSERT_TRUE(CurveLines::MakeHoldCurve(pts, {10, 20}, {70, 80}, S, 0));
    for (int k = 0; k <= S - 2; ++k) EXPECT_FLOAT_EQ(pts[k].y, 20) << k;
    EXPECT_FLOAT_EQ(pts[0].x, 10);
    EXPECT_FLOAT_EQ(pts[S - 2].x, 70); // 59 flat points spread to the end key's time
    EXPECT_EQ(pts[S - 1], glm::vec2(70, 80));
    EXPECT_EQ(pts[S], glm::vec2(70, 80));
}

TEST(CurveLinesTest, BezierWithControlsOnTheAnchorsIsTheStraightLine) {
    // The cubic with its controls on the anchors lies on the segment, running from end to end
    // without turning back (the points gather towards the ends).
    auto pts = Line();
    ASSERT_TRUE(CurveLines::MakeCPCurve(pts, {0, 0}, {0, 0}, {60, 30}, {60, 30}, S, 0));
    EXPECT_EQ(pts[0], glm::vec2(0, 0));
    EXPECT_EQ(pts[S], glm::vec2(60, 30));
    for (int k = 1; k <= S; ++k) {
        EXPECT_NEAR(pts[k].y, pts[k].x * 0.5f, 1e-4f) << k;
        EXPECT_GE(pts[k].x, pts[k - 1].x) << k;
    }
    EXPECT_NEAR(pts[S / 2].x, 30, 1e-4f);
}

TEST(CurveLinesTest, InterpolationFollowsTheEaseAndKeepsXInRange) {
    struct Case {
        EInterpolation kind;
        EEasing ease;
        float mid; // y at t = 0.5 between 0 and 100
        bool overshoots;
    } cases[] = {
        {EInterpolation::Linear, EEasing::In, 50, false}, // a straight lerp, not t itself
        {EInterpolation::Quadratic, EEasing::In, 25, false}, {EInterpolation::Quadratic, EEasing::Out, 75, false},
        {EInterpolation::Cubic, EEasing::InOut, 50, false},  {EInterpolation::Back, EEasing::In, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        auto pts = Line();
        ASSERT_TRUE(CurveLines::MakeInterpolationCurve(pts, {0, 0}, {120, 100}, S, 0, c.kind, c.ease, 0.25f, 0));
        EXPECT_FLOAT_EQ(pts[S / 2].x, 60);
        if (c.mid >= 0) EXPECT_NEAR(pts[S / 2].y, c.mid, 0.01f);
        bool outside = false;
        for (const auto& p : pts) {
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, 120);
            outside = outside || p.y < -0.01f || p.y > 100.01f;
        }
        EXPECT_EQ(outside, c.overshoots);
    }
}

TEST(CurveLinesTest, RefusesWhatDoesNotFitAndLeavesThePointsAlone) {
    struct Case {
        size_t count;
        int segments, index;
    } cases[] = {{S, S, 0}, {S + 1, S, 1}, {S + 1, 0, 0}, {S + 1, S, -1}};
    for (const auto& c : cases) {
        std::vector<glm::vec2> pts(c.count, glm::vec2(-1.0f));
        EXPECT_FALSE(CurveLines::MakeCPCurve(pts, {0, 0}, {0, 0}, {1, 1}, {1, 1}, c.segments, c.index));
        EXPECT_FALSE(CurveLines::MakeHoldCurve(pts, {0, 0}, {1, 1}, c.segments, c.index));
        for (const auto& p : pts) EXPECT_EQ(p, glm::vec2(-1.0f));
    }
}
