/*
 * Keeps one program-wide record, keyed by layer pointers that are never dereferenced, of the box
 * drawn in each layer's target and of whether its transparent pixels are still black; it also
 * derives such boxes from placement matrices. A walk calls Reset, then Set with an empty area at a
 * clear and Add or AddOver for what is drawn after it. An unknown area absorbs: once one is added,
 * the layer reads as whole until the next Set or Reset.
 */
#include "render/tasks/LayerBounds/LayerBounds.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace Quorvel::Renderer {

namespace {
struct Record {
    bool enabled = false;
    std::unordered_map<const void*, glm::ivec4> areas; // a layer absent: the whole target
    std::unordered_set<const void*> black;             // transparent pixels are (0, 0, 0, 0)
};

Record& R() {
    static Record r;
    return r;
}

bool IsEmpty(const glm::ivec4& a) { return a.z <= 0 || a.w <= 0; }
} // namespace

void LayerBounds::Reset(bool enabled) {
    R().areas.clear();
    R().black.clear();
    R().enabled = enabled;
}

bool LayerBounds::Enabled() { return R().enabled; }

void LayerBounds::Set(const void* layer, const Area& area) {
    auto& r = R();
    if (!r.enabled) return;
    if (area) r.areas[layer] = *area;
    else r.areas.erase(layer);
    // Only an empty area, meaning a fresh clear, sets the black mark; any other Set removes it,
    // and so does an Add that leaves the area non-empty or unknown.
    if (area && IsEmpty(*area)) r.black.insert(layer);
    else r.black.erase(layer);
}

void LayerBounds::Add(const void* layer, const Area& area) { Set(layer, Union(Get(layer), area)); }

void LayerBounds::AddOver(const void* layer, const Area& area) {
    // Read before Add, which goes through Set and would drop the mark.
    const bool black = TransparentIsBlack(layer);
    Add(layer, area);
    if (black) R().black.insert(layer);
}

bool LayerBounds::TransparentIsBlack(const void* layer) { return R().enabled && R().black.count(layer) > 0; }

bool LayerBounds::Clean(const void* layer) {
    const Area area = Get(layer);
    return area && IsEmpty(*area);
}

LayerBounds::Area LayerBounds::Get(const void* layer) {
    auto& r = R();
    if (!r.enabled) return std::nullopt;
    auto it = r.areas.find(layer);
    if (it == r.areas.end()) return std::nullopt;
    return it->second;
}

LayerBounds::Area LayerBounds::Union(const Area& a, const Area& b) {
    // Unknown wins over everything, even an empty area. Otherwise (10, 10, 20, 20) and (40, 0, 10,
    // 15) give (10, 0, 40, 30).
    if (!a || !b) return std::nullopt;
    if (IsEmpty(*a)) return b;
    if (IsEmpty(*b)) return a;
    const int x0 = std::min(a->x, b->x), y0 = std::min(a->y, b->y);
    const int x1 = std::max(a->x + a->z, b->x + b->z), y1 = std::max(a->y + a->w, b->y + b->w);
    return glm::ivec4(x0, y0, x1 - x0, y1 - y0);
}

std::optional<LayerBounds::Corners> LayerBounds::PlacedCorners(const glm::mat4& m, glm::vec2 ratio, int width,
                                                               int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    // Written as a negated test so that a NaN ratio also becomes 1.
    if (!(ratio.x > 0.0f)) ratio.x = 1.0f;
    if (!(ratio.y > 0.0f)) ratio.y = 1.0f;
    // The shader maps a target point uv to the picture point (M (uv - 0.5) r) / r + 0.5 (affine in
    // x and y); the picture's corners map back through its inverse.
    const double a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
    const double det = a * d - b * c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-9) return std::nullopt;
    static const int kAround[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Corners corners;
    for (size_t k = 0; k < 4; ++k) {
        // The translation is taken off first, then the 2x2 part is inverted. With m[0][0] = 2, the
        // rest identity, ratio 1 and width 100, the left corner goes from -0.5 to -0.25, so x =
        // 25, and the right one lands at 75: a larger scale in the matrix makes a smaller picture.
        const double px = (kAround[k][0] - 0.5) * ratio.x - m[3][0];
        const double py = (kAround[k][1] - 0.5) * ratio.y - m[3][1];
        const double qx = (d * px - b * py) / det, qy = (-c * px + a * py) / det;
        corners[k] = {(qx / ratio.x + 0.5) * width, (qy / ratio.y + 0.5) * height};
        if (!std::isfinite(corners[k].x) || !std::isfinite(corners[k].y)) return std::nullopt;
    }
    return corners;
}

LayerBounds::Area LayerBounds::PlacedArea(const glm::mat4& m, glm::vec2 ratio, int width, int height) {
    const auto corners = PlacedCorners(m, ratio, width, height);
    if (!corners) return std::nullopt;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const auto& p : *corners)
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    // Two pixels of margin keep rounding at the picture's edge inside.
    auto clampTo = [](double v, int n) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(n))); };
    // Clamped as doubles before the cast, since a far-off corner would not fit an int. Edges at 25
    // and 75 become 23 and 77.
    const int x0 = clampTo(std::floor(lo[0]) - 2.0, width), x1 = clampTo(std::ceil(hi[0]) + 2.0, width);
    const int y0 = clampTo(std::floor(lo[1]) - 2.0, height), y1 = clampTo(std::ceil(hi[1]) + 2.0, height);
    // A picture wholly off the target gives an empty area, not none, which would read as the whole
    // target.
    if (x1 <= x0 || y1 <= y0) return Empty();
    return glm::ivec4(x0, y0, x1 - x0, y1 - y0);
}

} // namespace Quorvel::Renderer
