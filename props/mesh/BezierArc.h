#pragma once
// A cubic Bezier curve with a table of its arc length, so that points can be taken at even
// fractions of the length rather than of the curve parameter.
#include <glm/glm.hpp>

#include <array>

namespace Quorvel::Mesh {

class BezierArc {
public:
    BezierArc(glm::vec2 p0, glm::vec2 c0, glm::vec2 c1, glm::vec2 p1);

    glm::vec2 Eval(float t) const;
    // The approximate length (the polyline through the table's samples).
    float Length() const { return lengths_.back(); }
    // The curve parameter at which the length from the start is `fraction` of the whole.
    float GetT(float fraction) const;
    // The point at `fraction` of the length.
    glm::vec2 AtLength(float fraction) const { return Eval(GetT(fraction)); }

private:
    static constexpr int kSamples = 64;
    glm::vec2 p_[4];
    std::array<float, kSamples + 1> lengths_{};
};

} // namespace Quorvel::Mesh
