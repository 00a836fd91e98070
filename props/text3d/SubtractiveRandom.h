#pragma once
// Knuth's subtractive generator (seed constant 161803398, 55-value table, modulus 2^31 - 1, lag
// 21): the same seed gives the same sequence on every machine, which keeps the random play
// order of a text animation stable in saved projects.
#include <array>
#include <cstdint>

namespace Quorvel::Text3D {

class SubtractiveRandom {
public:
    explicit SubtractiveRandom(std::int32_t seed);
    // A fraction in [0, 1).
    double NextDouble();
    // A whole number in [0, max) for max > 0, else 0.
    int Next(int max);

private:
    std::int32_t sample();
    std::array<std::int32_t, 56> table_{};
    int next_ = 0, nextp_ = 21;
};

} // namespace Quorvel::Text3D
