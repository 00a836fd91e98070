/*
 * Divides a rectangle into one cell per site, each holding the points nearer to that site than to
 * the others. Build starts each cell as the whole rectangle and has Clip cut it along the line
 * halfway to each neighbour. Cells come back in the order of the sites, and some may be empty.
 */
#include "props/mesh/VoronoiCells.h"

#include <algorithm>
#include <numeric>

namespace Quorvel::Mesh {

// Keeps the part of a convex polygon on the side the normal points away from.
std::vector<glm::vec2> VoronoiCells::Clip(const std::vector<glm::vec2>& polygon, glm::vec2 origin, glm::vec2 normal) {
    std::vector<glm::vec2> out;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = polygon[i], b = polygon[(i + 1) % n];
        const float da = glm::dot(a - origin, normal), db = glm::dot(b - origin, normal);
        if (da <= 0.0f) out.push_back(a);
        // Strict signs keep a corner lying on the line from being added twice. Distances of -1 and
        // 3 put the crossing a quarter of the way along the edge.
        if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}

// Signed: positive for the winding Build uses, negative for the reverse.
float VoronoiCells::Area(const std::vector<glm::vec2>& polygon) {
    double a = 0.0;
    for (size_t i = 0, n = polygon.size(); i < n; ++i) {
        const glm::vec2 p = polygon[i], q = polygon[(i + 1) % n];
        a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return static_cast<float>(a / 2.0);
}

std::vector<std::vector<glm::vec2>> VoronoiCells::Build(const std::vector<glm::vec2>& sites, glm::vec2 size) {
    std::vector<std::vector<glm::vec2>> cells(sites.size());
    const std::vector<glm::vec2> rect = {{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
    std::vector<size_t> order(sites.size());
    for (size_t i = 0; i < sites.size(); ++i) {
        const glm::vec2 s = sites[i];
        // Nearer sites first: once the next one lies beyond twice the cell's reach it cannot cut.
        std::iota(order.begin(), order.end(), size_t(0));
        std::vector<float> d2(sites.size());
        for (size_t j = 0; j < sites.size(); ++j) d2[j] = glm::dot(sites[j] - s, sites[j] - s);
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return d2[a] < d2[b]; });
        std::vector<glm::vec2> cell = rect;
        bool repeated = false;
        for (size_t j : order) {
            if (j == i) continue;
            if (sites[j] == s) {
                // Of sites at the same point, the first gets the cell and later ones stay empty.
                if (j < i) repeated = true;
                if (repeated) break;
                continue;
            }
            float reach = 0.0f;
            for (const auto& p : cell) reach = std::max(reach, glm::dot(p - s, p - s));
            // Both sides are squared: a reach of 2 gives 16, so a site 5 away (25) ends the
            // search.
            if (d2[j] > 4.0f * reach) break;
            cell = Clip(cell, (s + sites[j]) * 0.5f, sites[j] - s);
            if (cell.empty()) break;
        }
        if (!repeated) cells[i] = std::move(cell);
    }
    return cells;
}

} // namespace Quorvel::Mesh
