#pragma once
// The seedable generator shared by the animation code of the main thread: seed it from an
// integer, save and restore its whole state around draws that must not disturb other users.
#include <array>
#include <cstdint>

namespace Quorvel::Text3D {

class SharedRandom {
public:
    using State = std::array<std::uint32_t, 4>;
    static void InitState(std::int32_t seed);
    static State GetState();
    static void SetState(const State& s);
    // Uniform in [min, max].
    static float Range(float min, float max);
    // A whole number in [min, max) (min when the range is empty).
    static int Range(int min, int max);
};

} // namespace Quorvel::Text3D
