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
} // namespace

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
