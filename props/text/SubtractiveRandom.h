#pragma once
// Knuth's subtractive generator in the Numerical Recipes form (seed constant 161803398, a table
// of 55 values, modulus 2^31 - 1, second index 21 places ahead). The random order of the
// per-character animation depends on it bit for bit, so it must never change: saved projects
// would reshuffle.
#include <array>
#include <cstdint>

namespace Quorvel::Text {

class SubtractiveRandom {
public:
    explicit SubtractiveRandom(int32_t seed);
    // The next value in 0 .. 2^31 - 2.
    int32_t Sample();
    // A whole number in 0 .. n - 1 (0 when n <= 0): the next value / (2^31 - 1) times n, truncated.
    int32_t Next(int32_t n);

private:
    std::array<int32_t, 56> seeds_{};
    int inext_ = 0, inextp_ = 21;
};

} // namespace Quorvel::Text
