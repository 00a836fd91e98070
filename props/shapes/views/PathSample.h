#pragma once
// One sample of a Bezier contour: where it lies, on which cubic segment and at which parameter.
#include <glm/vec2.hpp>

#include <cstdint>

namespace Quorvel::Shapes {

class PathSample {
public:
    PathSample(glm::vec2 point, std::int32_t index, float t) : Point(point), Index(index), T(t) {}

    glm::vec2 Point{0.0f};
    std::int32_t Index = 0;
    float T = 0.0f;
};

} // namespace Quorvel::Shapes
