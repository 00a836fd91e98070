/*
 * Finds the two keys around the time and blends their values and tangents with the cubic Hermite
 * weights.
 */
#include "props/effects/WaveCurve.h"

#include <cstddef>

namespace Quorvel::AE {

float WaveCurve::Evaluate(float t) const {
    if (Keys.empty()) return 0.0f;
    if (!(t > Keys.front().time)) return Keys.front().value; // NaN too
    if (t >= Keys.back().time) return Keys.back().value;
    std::size_t i = 1;
    while (Keys[i].time < t) ++i;
    const WaveKey& a = Keys[i - 1];
    const WaveKey& b = Keys[i];
    const float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    // Tangents are slopes per unit of time, so they are multiplied by dt to fit s, which runs from
    // 0 to 1.
    const float s = (t - a.time) / dt, s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * a.outTangent * dt + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * b.inTangent * dt;
}

} // namespace Quorvel::AE
