#include "props/text3d/SharedRandom.h"

namespace Quorvel::Text3D {

namespace {
SharedRandom::State& Current() {
    static SharedRandom::State s{123456789u, 362436069u, 521288629u, 88675123u};
    return s;
}

// xorshift128
std::uint32_t NextU32() {
    auto& s = Current();
    std::uint32_t t = s[0] ^ (s[0] << 11);
    s[0] = s[1];
    s[1] = s[2];
    s[2] = s[3];
    s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
    return s[3];
}
} // namespace

void SharedRandom::InitState(std::int32_t seed) {
    // Spread the seed over the four words (each must not be zero all at once).
    std::uint32_t x = static_cast<std::uint32_t>(seed);
    auto& s = Current();
    for (auto& w : s) {
        x = x * 1812433253u + 1u;
        w = x;
    }
    if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
}

SharedRandom::State SharedRandom::GetState() { return Current(); }
void SharedRandom::SetState(const State& s) { Current() = s; }

float SharedRandom::Range(float min, float max) {
    const float f = static_cast<float>(NextU32() >> 8) * (1.0f / 16777215.0f);
    return min + (max - min) * f;
}

int SharedRandom::Range(int min, int max) {
    if (max <= min) return min;
    return min + static_cast<int>(NextU32() % static_cast<std::uint32_t>(max - min));
}

} // namespace Quorvel::Text3D
