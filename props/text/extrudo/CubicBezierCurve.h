#pragma once
// A chain of cubic segments (start point, then three points per segment) flattened into a
// polyline: at most 10 points per segment, a single point when it is flat within half the
// tolerance.
#include <glm/glm.hpp>

#include <vector>

namespace Halvane::Extrudo {

struct CubicBezierCurve {
    explicit CubicBezierCurve(std::vector<glm::vec3> controlPoints) : ControlPoints(std::move(controlPoints)) {}

    std::vector<glm::vec3> Flatten(double tolerance) const;
    glm::vec3 GetBezierPoint(int index) const { return ControlPoints[static_cast<size_t>(index)]; }
    void FlattenSegment(int iFirst, double tolerance, std::vector<glm::vec3>& points) const;
    glm::vec3 DeCasteljau(int iFirst, float t) const;

    std::vector<glm::vec3> ControlPoints;
};

} // namespace Halvane::Extrudo
