#include "render/tasks/LayerRun/PictureBands.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Renderer {

namespace {
// The columns a picture reaches between the heights y0 and y1: false when it misses them.
bool Columns(const PictureBands::Quad& q, double y0, double y1, double& lo, double& hi) {
    bool reached = false;
    for (size_t k = 0; k < 4; ++k) {
        const glm::dvec2 p = q[k], e = q[(k + 1) % 4] - p;
        // The part of the edge p + t e (0 <= t <= 1) within the heights.
        double t0 = 0.0, t1 = 1.0;
        if (e.y == 0.0) {
            if (p.y < y0 || p.y > y1) continue;
        } else {
            double ta = (y0 - p.y) / e.y, tb = (y1 - p.y) / e.y;
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            if (t0 > t1) continue;
        }
        for (double t : {t0, t1}) {
            const double x = p.x + t * e.x;
            lo = reached ? std::min(lo, x) : x;
            hi = reached ? std::max(hi, x) : x;
            reached = true;
        }
    }
    return reached;
}

// The columns of a convex outline's cross-section at the height y: false when it misses it.
bool CrossSection(const PictureBands::Quad& q, double y, double& lo, double& hi) {
    bool reached = false;
    const auto reach = [&](double x) {
        lo = reached ? std::min(lo, x) : x;
        hi = reached ? std::max(hi, x) : x;
        reached = true;
    };
    for (size_t k = 0; k < 4; ++k) {
        const glm::dvec2 p = q[k], r = q[(k + 1) % 4];
        if (p.y == r.y) {
            if (p.y == y) {
                reach(p.x);
                reach(r.x);
            }
        } else if ((p.y - y) * (r.y - y) <= 0.0) {
            reach(p.x + (y - p.y) / (r.y - p.y) * (r.x - p.x));
        }
    }
    return reached;
}

// The columns [c0, c1) of the rows [y0, y1) whose pixels `cover` holds: every pixel centre there
// lies `margin` or more inside its outline (a square of that half size about it lies inside, and
// the outline is convex: the square's corners at the first and last rows suffice).
bool HeldColumns(const PictureBands::Cover& cover, int y0, int y1, int& c0, int& c1) {
    constexpr double margin = 0.25;
    const auto& a = cover.area;
    if (y0 < a.y || y1 > a.y + a.w) return false;
    double lo0 = 0.0, hi0 = 0.0, lo1 = 0.0, hi1 = 0.0;
    if (!CrossSection(cover.outline, y0 + 0.5 - margin, lo0, hi0) ||
        !CrossSection(cover.outline, y1 - 0.5 + margin, lo1, hi1))
        return false;
    const double lo = std::max(lo0, lo1) + margin, hi = std::min(hi0, hi1) - margin;
    if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi)) return false;
    // Pixel x's centre is x + 0.5.
    c0 = std::max(a.x, static_cast<int>(std::ceil(std::max(lo - 0.5, -1e9))));
    c1 = std::min(a.x + a.z, static_cast<int>(std::floor(std::min(hi - 0.5, 1e9))) + 1);
    return c1 > c0;
}
} // namespace

void PictureBands::Split(const std::vector<glm::ivec4>& bands, const std::vector<Cover>& covers,
                         std::vector<glm::ivec4>& held, std::vector<glm::ivec4>& left) {
    std::vector<glm::ivec2> columns;
    for (const auto& b : bands) {
        columns.clear();
        for (const auto& c : covers) {
            int c0 = 0, c1 = 0;
            if (HeldColumns(c, b.y, b.y + b.w, c0, c1)) columns.emplace_back(c0, c1);
        }
        std::sort(columns.begin(), columns.end(), [](const glm::ivec2& p, const glm::ivec2& q) { return p.x < q.x; });
        int x = b.x;
        const int end = b.x + b.z;
        for (const auto& h : columns) {
            if (x >= end) break;
            if (h.x > x) left.emplace_back(x, b.y, std::min(h.x, end) - x, b.w);
            const int from = std::max(x, h.x), to = std::min(end, h.y);
            if (to > from) held.emplace_back(from, b.y, to - from, b.w);
            x = std::max(x, h.y);
        }
        if (x < end) left.emplace_back(x, b.y, end - x, b.w);
    }
}

std::vector<glm::ivec4> PictureBands::Uncovered(const std::vector<glm::ivec4>& bands,
                                                const std::vector<Cover>& covers) {
    if (covers.empty()) return bands;
    std::vector<glm::ivec4> held, left;
    Split(bands, covers, held, left);
    return left;
}

std::vector<glm::ivec4> PictureBands::Bands(const std::vector<Quad>& pictures, const glm::ivec4& area, int count) {
    std::vector<glm::ivec4> bands;
    if (pictures.empty() || area.z <= 0 || area.w <= 0 || count <= 0) return bands;
    double bottom = 1e300, top = -1e300;
    for (const auto& q : pictures)
        for (const auto& p : q) {
            bottom = std::min(bottom, p.y);
            top = std::max(top, p.y);
        }
    const int y0 = std::max(area.y, static_cast<int>(std::floor(std::max(bottom, -1e9))) - 1);
    const int y1 = std::min(area.y + area.w, static_cast<int>(std::ceil(std::min(top, 1e9))) + 1);
    if (y1 <= y0) return bands;
    // Bands of rows in multiples of four: the rasterizer shades blocks of 4 x 4 pixels.
    const int rows = ((y1 - y0 + count - 1) / count + 3) / 4 * 4;
    for (int y = y0; y < y1; y += rows) {
        const int yEnd = std::min(y1, y + rows);
        double lo = 0.0, hi = 0.0;
        bool reached = false;
        for (const auto& q : pictures) {
            double l = 0.0, h = 0.0;
            if (!Columns(q, y, yEnd, l, h)) continue;
            lo = reached ? std::min(lo, l) : l;
            hi = reached ? std::max(hi, h) : h;
            reached = true;
        }
        if (!reached) continue;
        const int x0 = std::max(area.x, static_cast<int>(std::floor(std::max(lo, -1e9))) - 1);
        const int x1 = std::min(area.x + area.z, static_cast<int>(std::ceil(std::min(hi, 1e9))) + 1);
        if (x1 <= x0) continue;
        // Rows of an unturned picture reach the same columns: one band holds them.
        if (!bands.empty() && bands.back().x == x0 && bands.back().z == x1 - x0 && bands.back().y + bands.back().w == y)
            bands.back().w += yEnd - y;
        else bands.emplace_back(x0, y, x1 - x0, yEnd - y);
    }
    return bands;
}

} // namespace Quorvel::Renderer
