#pragma once
// A curve of Hermite keys (time, value, in- and out-tangent), evaluated between its first and last
// key and held flat outside them: the wave profiles of the ripple.
#include <vector>

namespace Quorvel::AE {

struct WaveKey {
    float time, value, inTangent = 0.0f, outTangent = 0.0f;
};

class WaveCurve {
public:
    WaveCurve() = default;
    explicit WaveCurve(std::vector<WaveKey> keys) : Keys(std::move(keys)) {}
    float Evaluate(float t) const;
    std::vector<WaveKey> Keys; // by time
};

} // namespace Quorvel::AE
