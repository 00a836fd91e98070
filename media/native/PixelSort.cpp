#include "media/native/QVNative.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

float Luma(const std::uint8_t* p) { return (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.0f; }

float Key(const std::uint8_t* p, int type) {
    const float r = p[0] / 255.0f, g = p[1] / 255.0f, b = p[2] / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    switch (type) {
    case 1: { // hue in 0..1
        if (d <= 0.0f) return 0.0f;
        float h = mx == r ? (g - b) / d : mx == g ? 2.0f + (b - r) / d : 4.0f + (r - g) / d;
        h /= 6.0f;
        return h < 0.0f ? h + 1.0f : h;
    }
    case 2: return mx > 0.0f ? d / mx : 0.0f;
    case 3: return r;
    case 4: return g;
    case 5: return b;
    default: return Luma(p);
    }
}

std::uint32_t Hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    return x ^ (x >> 16);
}

void SortSpan(std::uint8_t* row, int from, int to, int type, bool reverse) {
    if (to - from < 2) return;
    struct Px {
        float key;
        std::uint32_t rgba;
    };
    std::vector<Px> span;
    span.reserve(static_cast<size_t>(to - from));
    for (int x = from; x < to; ++x) {
        const std::uint8_t* p = row + static_cast<size_t>(x) * 4;
        span.push_back({Key(p, type), std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                          std::uint32_t(p[3]) << 24});
    }
    std::stable_sort(span.begin(), span.end(),
                     [reverse](const Px& a, const Px& b) { return reverse ? a.key > b.key : a.key < b.key; });
    for (int x = from; x < to; ++x) {
        std::uint8_t* p = row + static_cast<size_t>(x) * 4;
        const std::uint32_t v = span[static_cast<size_t>(x - from)].rgba;
        p[0] = v & 0xff, p[1] = (v >> 8) & 0xff, p[2] = (v >> 16) & 0xff, p[3] = v >> 24;
    }
}

} // namespace

extern "C" void qv_cpu_eft_pixelsort(uint8_t* pixels, int w, int h, int type, float threshold, float falloff,
                                     bool random, bool reverse, float) {
    if (!pixels || w <= 0 || h <= 0) return;
    const float enter = threshold, stay = threshold - std::max(falloff, 0.0f);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        std::uint32_t seed = Hash(static_cast<std::uint32_t>(y) * 2654435761U + 1U);
        int start = -1, limit = 0;
        for (int x = 0; x <= w; ++x) {
            const float l = x < w ? Luma(row + static_cast<size_t>(x) * 4) : -1.0f;
            if (start < 0) {
                if (x < w && l >= enter) {
                    start = x;
                    seed = Hash(seed);
                    limit = random ? 4 + static_cast<int>(seed % static_cast<std::uint32_t>(std::max(w / 2, 1))) : w;
                }
                continue;
            }
            if (x == w || l < stay || x - start >= limit) {
                SortSpan(row, start, x, type, reverse);
                start = x < w && l >= enter ? x : -1;
                if (start >= 0) {
                    seed = Hash(seed);
                    limit = random ? 4 + static_cast<int>(seed % static_cast<std::uint32_t>(std::max(w / 2, 1))) : w;
                }
            }
        }
    }
}
