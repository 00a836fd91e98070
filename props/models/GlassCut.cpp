/*
 * Cuts a rectangle into convex pieces, one round each seed point. RadialSeeds makes the points;
 * Cells starts each piece as the whole rectangle and clips it with ClipNearer against the bisector
 * to every other distinct seed, stopping early once nothing is left. Area and Centroid measure a
 * finished piece, and Cells uses Area to drop slivers. No state is kept between calls.
 */
#include "props/models/GlassCut.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Quorvel::Models {

namespace {
// The part of `poly` on the side of the bisector of a and b nearer to a.
GlassCut::Polygon ClipNearer(const GlassCut::Polygon& poly, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 mid = (a + b) * 0.5f, dir = b - a;
    const auto side = [&](glm::vec2 p) { return glm::dot(p - mid, dir); };
    GlassCut::Polygon out;
    for (size_t i = 0; i < poly.size(); ++i) {
        const glm::vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
        const float sp = side(p), sq = side(q);
        // A vertex on the bisector scores 0 and is kept here, while the strict tests below skip
        // it, so it is not added twice. With a = (0,0) and b = (2,0), an edge from x = 0.5 to x =
        // 2 scores -1 and 2 and is cut a third of the way along, at x = 1.
        if (sp <= 0) out.push_back(p);
        if ((sp < 0 && sq > 0) || (sp > 0 && sq < 0)) out.push_back(p + (q - p) * (sp / (sp - sq)));
    }
    return out;
}
} // namespace

std::vector<glm::vec2> GlassCut::RadialSeeds(glm::vec2 impact, float spacing, int rings, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    std::vector<glm::vec2> seeds{impact};
    for (int ring = 1; ring <= rings; ++ring) {
        const int count = 4 + 3 * ring;
        const float radius = spacing * static_cast<float>(ring) * (1.0f + 0.15f * static_cast<float>(ring));
        const float turn = jitter(rng);
        for (int k = 0; k < count; ++k) {
            // The ring shares `turn`, so only the per-seed jitter moves neighbours towards each
            // other: they stay at least 0.4 of a slot apart and keep their order.
            const float a = 6.2831853f * (static_cast<float>(k) + 0.5f * turn + jitter(rng)) / count;
            const float r = radius * (1.0f + 0.5f * jitter(rng));
            seeds.push_back(impact + r * glm::vec2(std::cos(a), std::sin(a)));
        }
    }
    return seeds;
}

std::vector<GlassCut::Polygon> GlassCut::Cells(const std::vector<glm::vec2>& seeds, glm::vec2 lo, glm::vec2 hi) {
    std::vector<Polygon> cells;
    const float minArea = 1e-7f * (hi.x - lo.x) * (hi.y - lo.y);
    for (size_t i = 0; i < seeds.size(); ++i) {
        // A repeated seed has no cell of its own: its first copy owns the region.
        if (std::find(seeds.begin(), seeds.begin() + static_cast<std::ptrdiff_t>(i), seeds[i]) !=
            seeds.begin() + static_cast<std::ptrdiff_t>(i))
            continue;
        Polygon cell{lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
        for (size_t j = 0; j < seeds.size() && !cell.empty(); ++j)
            if (j != i && seeds[j] != seeds[i]) cell = ClipNearer(cell, seeds[i], seeds[j]);
        // Skipped cells leave no gap in the result, so a piece's index need not be its seed's
        // index.
        if (cell.size() >= 3 && Area(cell) > minArea) cells.push_back(std::move(cell));
    }
    return cells;
}

float GlassCut::Area(const Polygon& p) {
    float twice = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const glm::vec2 a = p[i], b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice * 0.5f;
}

glm::vec2 GlassCut::Centroid(const Polygon& p) {
    glm::vec2 sum(0.0f);
    float twice = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const glm::vec2 a = p[i], b = p[(i + 1) % p.size()];
        const float c = a.x * b.y - b.x * a.y;
        sum += (a + b) * c;
        twice += c;
    }
    // The winding's sign cancels in the division; the unit square gives (3,3) / 6 = (0.5,0.5). A
    // zero area would divide by zero, so the first point stands in.
    return std::abs(twice) > 0 ? sum / (3.0f * twice) : p.empty() ? glm::vec2(0.0f) : p.front();
}

} // namespace Quorvel::Models
