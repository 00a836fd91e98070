#pragma once
// The four-point curve segment the colour panels draw and the curve shaders evaluate: a cubic in y
// over a straight run in x from the start to the end point, its inner control points along the
// tangents towards the neighbouring points. A neighbour equal to its end point means "no neighbour".
#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace Quorvel::Colour {

// The point at fraction t of the segment from p2 to p3, with p1 before and p4 after it. Larger
// hardness flattens the ends; 3 lets each inner control point rise over a third of the width.
glm::vec2 GetGIMPCurvePoint(glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, glm::vec2 p4, float t, float hardness);

// Writes segments + 1 points of the segment into `line` from index `index` on, each through
// `transform` when one is given. False (logged) when the list is too short for them.
using CurvePointTransform = std::function<glm::vec2(glm::vec2)>;
bool MakeGIMPCurve(std::vector<glm::vec2>& line, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, glm::vec2 p4, int segments,
                   int index, float hardness, const CurvePointTransform& transform = nullptr);

} // namespace Quorvel::Colour
