#include "engine/textmesh/SdfRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

namespace {
constexpr float kFar = 1e20f;

// Squared Euclidean distance transform along one row (Felzenszwalb and Huttenlocher).
void Transform1D(const float* f, float* d, int n, std::vector<int>& v, std::vector<float>& z) {
    v.assign(static_cast<size_t>(n), 0);
    z.assign(static_cast<size_t>(n) + 1, 0.0f);
    int k = 0;
    v[0] = 0;
    z[0] = -kFar;
    z[1] = kFar;
    for (int q = 1; q < n; ++q) {
        float s = ((f[q] + float(q) * q) - (f[v[k]] + float(v[k]) * v[k])) / (2.0f * q - 2.0f * v[k]);
        while (s <= z[k]) {
            --k;
            s = ((f[q] + float(q) * q) - (f[v[k]] + float(v[k]) * v[k])) / (2.0f * q - 2.0f * v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kFar;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        const float dq = float(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

// In place: grid holds 0 at seed pixels and kFar elsewhere; afterwards the squared distance.
void Transform2D(std::vector<float>& grid, int w, int h) {
    std::vector<float> f(static_cast<size_t>(std::max(w, h))), d(f.size());
    std::vector<int> v;
    std::vector<float> z;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) f[y] = grid[static_cast<size_t>(y) * w + x];
        Transform1D(f.data(), d.data(), h, v, z);
        for (int y = 0; y < h; ++y) grid[static_cast<size_t>(y) * w + x] = d[y];
    }
    for (int y = 0; y < h; ++y) {
        float* row = &grid[static_cast<size_t>(y) * w];
        std::copy(row, row + w, f.begin());
        Transform1D(f.data(), d.data(), w, v, z);
        std::copy(d.begin(), d.begin() + w, row);
    }
}
} // namespace

SdfImage CoverageToSdf(const std::vector<std::uint8_t>& coverage, int width, int height, int padding) {
    SdfImage out;
    padding = std::max(1, padding);
    out.width = width + 2 * padding;
    out.height = height + 2 * padding;
    const int w = out.width, h = out.height;
    const size_t n = static_cast<size_t>(w) * h;
    std::vector<float> cov(n, 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            cov[static_cast<size_t>(y + padding) * w + x + padding] = coverage[static_cast<size_t>(y) * width + x] /
                                                                      255.0f;

    std::vector<float> toInside(n), toOutside(n);
    for (size_t i = 0; i < n; ++i) {
        const bool inside = cov[i] >= 0.5f;
        toInside[i] = inside ? 0.0f : kFar;
        toOutside[i] = inside ? kFar : 0.0f;
    }
    Transform2D(toInside, w, h);
    Transform2D(toOutside, w, h);

    out.pixels.resize(n);
    const float range = 2.0f * static_cast<float>(padding);
    for (size_t i = 0; i < n; ++i) {
        const bool inside = cov[i] >= 0.5f;
        float s = inside ? std::sqrt(toOutside[i]) - 0.5f : 0.5f - std::sqrt(toInside[i]);
        // Edge pixels know their distance better from their coverage than from the grid.
        if (cov[i] > 0.0f && cov[i] < 1.0f && std::fabs(s) <= 1.0f) s = cov[i] - 0.5f;
        const float v = std::clamp(0.5f + s / range, 0.0f, 1.0f);
        out.pixels[i] = static_cast<std::uint8_t>(std::nearbyint(v * 255.0f));
    }
    return out;
}

} // namespace Engine
