#include "model/nodes/PathEval.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

using namespace Quorvel::Logic::PathEval;

TEST(PathEval, StraightTwoPointContourIsTheSegment) {
    const glm::vec2 a(0, 0), b(4, 0);
    const std::vector<PathSegment> s{{a, a, b}, {b, b, a}}; // controls on their anchors
    glm::vec2 n, t;
    // Closed: the length also counts the way back, yet the point is on A..B.
    const glm::vec2 p = EvalPath(s, true, 0.75f, n, t);
    EXPECT_NEAR(p.x, 3.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    const glm::vec2 q = EvalPath(s, false, 1.5f, n, t); // clamped
    EXPECT_NEAR(q.x, 4.0f, 1e-5f);
}

TEST(PathEval, LengthFractionsTangentAndNormal) {
    // An L of two straight cubics: 3 along x, then 1 up y.
    const glm::vec2 a(0, 0), b(3, 0), c(3, 1);
    const std::vector<PathSegment> s{{a, a + glm::vec2(1, 0), b - glm::vec2(1, 0)},
                                     {b, b + glm::vec2(0, 0.25f), c - glm::vec2(0, 0.25f)},
                                     {c, c, c}};
    glm::vec2 n, t;
    EvalPath(s, false, 0.25f, n, t); // on the first leg
    EXPECT_NEAR(t.x, 1.0f, 1e-5f);
    EXPECT_NEAR(n.y, 1.0f, 1e-5f); // a quarter turn counter-clockwise
    const glm::vec2 end = EvalPath(s, false, 1.0f, n, t);
    EXPECT_NEAR(end.x, 3.0f, 1e-5f);
    EXPECT_NEAR(end.y, 1.0f, 1e-5f);
    EXPECT_NEAR(t.y, 1.0f, 1e-4f);
    EXPECT_NEAR(n.x, -1.0f, 1e-4f);
    EXPECT_NEAR(CubicLength(a, a + glm::vec2(1, 0), b - glm::vec2(1, 0), b), 3.0f, 1e-3f);
}

TEST(PathEval, CurvedLengthConverges) {
    // A quarter circle of radius 1 by the usual cubic: length close to pi / 2.
    const float k = 0.5522847f;
    const float len = CubicLength({1, 0}, {1, k}, {k, 1}, {0, 1});
    EXPECT_NEAR(len, 1.5708f, 2e-3f);
}
