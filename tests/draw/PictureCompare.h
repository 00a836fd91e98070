#pragma once
// Comparing two RGBA8 read-backs of the same size: pixels that differ by more than a soft edge's
// step, and pixels that are lit.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace QvTest {

inline int PixelsDiffering(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int step = 80) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
        n += d > step;
    }
    return n;
}

inline int PixelsLit(const std::vector<std::uint8_t>& rgba) {
    int n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) n += std::max({rgba[i], rgba[i + 1], rgba[i + 2]}) > 127;
    return n;
}

} // namespace QvTest
