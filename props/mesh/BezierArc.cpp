/*
 * Samples the curve at equal parameter steps when constructed, summing the chord lengths, and
 * later searches that table to turn a length back into a parameter.
 */
#include "props/mesh/BezierArc.h"

#include <algorithm>

namespace Quorvel::Mesh {

BezierArc::BezierArc(glm::vec2 p0, glm::vec2 c0, glm::vec2 c1, glm::vec2 p1) : p_{p0, c0, c1, p1} {
    glm::vec2 prev = p0;
    lengths_[0] = 0.0f;
    for (int i = 1; i <= kSamples; ++i) {
        const glm::vec2 p = Eval(static_cast<float>(i) / kSamples);
        lengths_[i] = lengths_[i - 1] + glm::distance(prev, p);
        prev = p;
    }
}

glm::vec2 BezierArc::Eval(float t) const {
    const float u = 1.0f - t;
    return u * u * u * p_[0] + 3.0f * u * u * t * p_[1] + 3.0f * u * t * t * p_[2] + t * t * t * p_[3];
}

float BezierArc::GetT(float fraction) const {
    const float total = Length();
    if (!(total > 0.0f)) return std::clamp(fraction, 0.0f, 1.0f); // a point: any parameter will do
    const float target = std::clamp(fraction, 0.0f, 1.0f) * total;
    const auto it = std::lower_bound(lengths_.begin(), lengths_.end(), target);
    // Happens only for a target of zero, and keeps the index i - 1 below from going negative.
    if (it == lengths_.begin()) return 0.0f;
    if (it == lengths_.end()) return 1.0f;
    const auto i = static_cast<int>(it - lengths_.begin());
    const float a = lengths_[i - 1], b = lengths_[i];
    // A target of 1.5 between entry 10 at 1.0 and entry 11 at 3.0 gives s = 0.25 and the parameter
    // 10.25 / 64, about 0.16.
    const float s = b > a ? (target - a) / (b - a) : 0.0f;
    return (static_cast<float>(i - 1) + s) / kSamples;
}

} // namespace Quorvel::Mesh
