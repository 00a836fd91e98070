/*
 * Flattens chained cubics by sampling each segment at equal parameter steps. Flatten adds the
 * start point, and each segment then appends its points without its own start, so joints are not
 * doubled. The first three samples are computed directly and the rest by repeated addition.
 */
#include "props/text/extrudo/CubicBezierCurve.h"

#include <algorithm>
#include <cmath>

namespace Halvane::Extrudo {

namespace {
glm::vec3 Flat(glm::vec3 p) {
    p.z = 0;
    return p;
}
} // namespace

std::vector<glm::vec3> CubicBezierCurve::Flatten(double tolerance) const {
    std::vector<glm::vec3> out;
    const int n = static_cast<int>(ControlPoints.size());
    if (n == 0) return out;
    out.push_back(Flat(ControlPoints.front()));
    // Neighbouring segments share a point, hence the step of 3: seven control points give segments
    // at 0 and 3.
    for (int i = 0; i <= n - 4; i += 3) FlattenSegment(i, std::abs(tolerance), out);
    out.pop_back();
    out.push_back(ControlPoints.back()); // end exactly on the curve's end
    return out;
}

void CubicBezierCurve::FlattenSegment(int iFirst, double tolerance, std::vector<glm::vec3>& points) const {
    const glm::vec3 p0 = GetBezierPoint(iFirst), p1 = GetBezierPoint(iFirst + 1), p2 = GetBezierPoint(iFirst + 2),
                    p3 = GetBezierPoint(iFirst + 3);
    // Measures how far each inner control point lies from the midpoint of its neighbours; evenly
    // spaced points on a line give zero.
    const float a = std::max(glm::length((p0 + p2) / 2.0f - p1), glm::length((p1 + p3) / 2.0f - p2));
    if (static_cast<double>(a) <= tolerance * 0.5) {
        points.push_back(Flat(p3));
        return;
    }
    // Lies between 3 and 10, so the third sample never passes the segment's end. A deviation of 8
    // with tolerance 2 gives 2 + 3 = 5 steps.
    const int count = std::min(static_cast<int>(std::sqrt(static_cast<double>(a) / tolerance)) + 3, 10);
    const float h = 1.0f / static_cast<float>(count);
    const glm::vec3 q1 = DeCasteljau(iFirst, h), q2 = DeCasteljau(iFirst, 2 * h), q3 = DeCasteljau(iFirst, 3 * h);
    points.push_back(Flat(q1));
    points.push_back(Flat(q2));
    points.push_back(Flat(q3));
    // Forward differences at q3 carry the cubic on at equal steps.
    glm::vec3 first = q3 - q2;
    glm::vec3 second = q3 - 2.0f * q2 + q1;
    // A cubic's third difference is constant, so it is computed once.
    const glm::vec3 third = q3 - 3.0f * q2 + 3.0f * q1 - p0;
    glm::vec3 point = q3;
    for (int k = 4; k <= count; ++k) {
        second += third;
        first += second;
        point += first;
        points.push_back(Flat(point));
    }
}

glm::vec3 CubicBezierCurve::DeCasteljau(int iFirst, float t) const {
    const float s = 1.0f - t;
    glm::vec3 p[4] = {GetBezierPoint(iFirst), GetBezierPoint(iFirst + 1), GetBezierPoint(iFirst + 2),
                      GetBezierPoint(iFirst + 3)};
    for (int level = 3; level > 0; --level)
        for (int i = 0; i < level; ++i) p[i] = s * p[i] + t * p[i + 1];
    return p[0];
}

} // namespace Halvane::Extrudo
