/*
 * Evaluates, differentiates and subdivides cubic Bezier curves, and turns a contour's anchors into
 * the standalone cubics those functions take.
 */
#include "props/shapes/views/VectorGeometry.h"

#include <glm/geometric.hpp>

namespace Quorvel::Shapes::Bezier {

glm::vec2 Eval(const BezierSegment& c, float u) {
    const float v = 1.0f - u;
    return v * v * v * c.P0 + 3.0f * v * v * u * c.P1 + 3.0f * v * u * u * c.P2 + u * u * u * c.P3;
}

glm::vec2 Derivative(const BezierSegment& c, float u) {
    const float v = 1.0f - u;
    return 3.0f * v * v * (c.P1 - c.P0) + 6.0f * v * u * (c.P2 - c.P1) + 3.0f * u * u * (c.P3 - c.P2);
}

void Split(const BezierSegment& c, float u, BezierSegment& first, BezierSegment& second) {
    const glm::vec2 a = glm::mix(c.P0, c.P1, u), b = glm::mix(c.P1, c.P2, u), d = glm::mix(c.P2, c.P3, u);
    const glm::vec2 e = glm::mix(a, b, u), f = glm::mix(b, d, u);
    // m is the curve point at u; both parts store this same value, so they meet without a gap.
    const glm::vec2 m = glm::mix(e, f, u);
    const BezierSegment src = c; // first or second may alias c
    first = {src.P0, a, e, m};
    second = {m, f, d, src.P3};
}

std::vector<BezierSegment> Cubics(const BezierContour& contour) {
    const auto& s = contour.Segments;
    std::vector<BezierSegment> out;
    const size_t n = s.size();
    // Three anchors give two cubics when open, three when closed. Testing i + 1 < n keeps an empty
    // contour from wrapping the unsigned n - 1.
    for (size_t i = 0; i + 1 < n; ++i) out.push_back({s[i].P0, s[i].P1, s[i].P2, s[i + 1].P0});
    if (contour.Closed && n > 0) out.push_back({s[n - 1].P0, s[n - 1].P1, s[n - 1].P2, s[0].P0});
    return out;
}

} // namespace Quorvel::Shapes::Bezier
