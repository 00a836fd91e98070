#pragma once
// Geometry of the vector-graphics tessellator, held by value: cubic segments, path segments (an
// anchor and the two control points of the cubic to the next anchor) and contours.
#include <glm/vec2.hpp>

#include <array>
#include <cmath>
#include <vector>

namespace Quorvel::Shapes {

// sRGB-encoded channel to linear (the targets hold linear colour).
inline float SrgbToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// Four points of a cubic Bezier curve.
struct BezierSegment {
    glm::vec2 P0{0.0f}, P1{0.0f}, P2{0.0f}, P3{0.0f};
};

// An anchor P0 and the control points P1, P2 of the cubic to the next anchor.
struct BezierPathSegment {
    glm::vec2 P0{0.0f}, P1{0.0f}, P2{0.0f};
};

// Cubic i runs from segment i to segment i + 1; a closed contour adds the cubic from the last
// anchor back to the first.
struct BezierContour {
    std::vector<BezierPathSegment> Segments;
    bool Closed = false;
};

namespace Bezier {

glm::vec2 Eval(const BezierSegment& c, float u);
glm::vec2 Derivative(const BezierSegment& c, float u);
// de Casteljau subdivision at u into the parts [0, u] and [u, 1].
void Split(const BezierSegment& c, float u, BezierSegment& first, BezierSegment& second);
// The contour's cubic segments in order.
std::vector<BezierSegment> Cubics(const BezierContour& contour);

} // namespace Bezier

} // namespace Quorvel::Shapes
