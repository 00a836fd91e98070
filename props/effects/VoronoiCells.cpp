/*
 * Builds a site's region by cutting the bounds with the bisector towards one neighbour after
 * another. The sites are first sorted into a bucket grid; Regions then walks outwards from the
 * site's bucket in square rings and calls Clip for the neighbours it finds. Each cut can shrink
 * the region, which lowers the distance at which a neighbour still matters and ends the walk
 * sooner.
 */
#include "props/effects/VoronoiCells.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::AE {

namespace {

// Keeps the part of `poly` where dot(p, n) <= c.
void Clip(VoronoiCells::Polygon& poly, glm::vec2 n, float c, VoronoiCells::Polygon& scratch) {
    // Walks the edges in turn, keeping the inner corners and adding a point where an edge crosses
    // the line. The order of the corners survives, and an empty polygon stays empty.
    scratch.clear();
    const size_t k = poly.size();
    for (size_t i = 0; i < k; ++i) {
        const glm::vec2 a = poly[i], b = poly[(i + 1) % k];
        const float da = glm::dot(a, n) - c, db = glm::dot(b, n) - c;
        if (da <= 0.0f) scratch.push_back(a);
        // With da at -1 and db at 3 the crossing lies a quarter of the way from a to b. A corner
        // exactly on the line was kept above and is no crossing, so it is not added twice.
        if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f)) scratch.push_back(a + (b - a) * (da / (da - db)));
    }
    poly.swap(scratch);
}

} // namespace

std::vector<VoronoiCells::Polygon> VoronoiCells::Regions(const std::vector<glm::vec2>& sites, glm::vec2 min,
                                                         glm::vec2 max) {
    std::vector<Polygon> regions(sites.size());
    const glm::vec2 size = max - min;
    if (sites.empty() || !(size.x > 0.0f) || !(size.y > 0.0f)) return regions;
    // About one site per bucket.
    const float cell = std::sqrt(size.x * size.y / static_cast<float>(sites.size()));
    // Four sites in 400 by 100 give a cell of 100 and a grid of 5 by 2 buckets.
    const int gw = std::clamp(static_cast<int>(size.x / cell) + 1, 1, 4096);
    const int gh = std::clamp(static_cast<int>(size.y / cell) + 1, 1, 4096);
    const glm::vec2 bucket(size.x / static_cast<float>(gw), size.y / static_cast<float>(gh));
    std::vector<std::vector<int>> grid(static_cast<size_t>(gw) * gh);
    auto inside = [&](glm::vec2 p) { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; };
    auto bucketOf = [&](glm::vec2 p) {
        return glm::ivec2(std::clamp(static_cast<int>((p.x - min.x) / bucket.x), 0, gw - 1),
                          std::clamp(static_cast<int>((p.y - min.y) / bucket.y), 0, gh - 1));
    };
    for (size_t i = 0; i < sites.size(); ++i) {
        // Sites outside the bounds stay out of the grid, so they do not cut other regions either.
        if (!inside(sites[i])) continue;
        const glm::ivec2 b = bucketOf(sites[i]);
        grid[static_cast<size_t>(b.y) * gw + b.x].push_back(static_cast<int>(i));
    }
    Polygon scratch;
    for (size_t i = 0; i < sites.size(); ++i) {
        const glm::vec2 s = sites[i];
        if (!inside(s)) continue;
        Polygon poly = {min, {max.x, min.y}, max, {min.x, max.y}};
        const glm::ivec2 b = bucketOf(s);
        bool duplicate = false;
        for (int ring = 0; !duplicate; ++ring) {
            // Sites of this ring lie at least (ring - 1) buckets away; once that is more than twice
            // the region's reach, none of them can cut it.
            float reach = 0.0f;
            // With square buckets of 10 and a reach of 12, ring 3 is still visited (20 is not
            // above 24) and ring 4 ends the walk (30 is).
            for (const auto& p : poly) reach = std::max(reach, glm::length(p - s));
            const float near = static_cast<float>(ring - 1) * std::min(bucket.x, bucket.y);
            if (ring > 0 && near > 2.0f * reach) break;
            // Such a ring lies wholly off the grid; this ends the walk for a region that stays
            // large.
            if (ring > gw && ring > gh) break;
            for (int y = b.y - ring; y <= b.y + ring; ++y)
                for (int x = b.x - ring; x <= b.x + ring; ++x) {
                    // Only the rim of the square is new; the buckets inside it belonged to smaller
                    // rings.
                    if (std::max(std::abs(x - b.x), std::abs(y - b.y)) != ring) continue;
                    if (x < 0 || y < 0 || x >= gw || y >= gh) continue;
                    for (int j : grid[static_cast<size_t>(y) * gw + x]) {
                        if (static_cast<size_t>(j) == i) continue;
                        const glm::vec2 o = sites[static_cast<size_t>(j)];
                        if (o == s) {
                            duplicate = static_cast<size_t>(j) < i; // the earlier site keeps the region
                            continue;
                        }
                        // Nearer s than o: dot(p, o - s) <= (|o|² - |s|²) / 2.
                        Clip(poly, o - s, 0.5f * (glm::dot(o, o) - glm::dot(s, s)), scratch);
                        if (poly.empty()) break;
                    }
                }
            if (poly.empty()) break;
        }
        if (!duplicate) regions[i] = std::move(poly);
    }
    return regions;
}

} // namespace Quorvel::AE
