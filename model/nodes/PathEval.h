#pragma once
// Evaluation of a Bezier contour at a fraction of its length, as the move-along-path prop needs.
// A path segment is an anchor and the two control points of the cubic to the next anchor.
#include <glm/vec2.hpp>

#include <vector>

namespace Quorvel::Logic::PathEval {

struct PathSegment {
    glm::vec2 P0{0.0f};
    glm::vec2 P1{0.0f};
    glm::vec2 P2{0.0f};
};

// Arc length of one cubic to about `precision`.
float CubicLength(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float precision = 0.001f);

// The point at fraction t of the contour's length, with the unit tangent and the normal (the
// tangent turned a quarter counter-clockwise). Length fractions inside a cubic are used directly
// as its curve parameter. Needs at least two segments.
glm::vec2 EvalPath(const std::vector<PathSegment>& segments, bool closed, float t, glm::vec2& normal,
                   glm::vec2& tangent);

} // namespace Quorvel::Logic::PathEval
