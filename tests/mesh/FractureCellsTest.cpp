// The fracture's cells: the requested number of convex, counter-clockwise cells that tile the
// layer's rectangle exactly, whatever the seed or the aspect.
#include "props/mesh/VoronoiCells.h"
#include "props/text3d/SharedRandom.h"

#include <gtest/gtest.h>

using Quorvel::Mesh::VoronoiCells;

namespace {
// Builds cells from seeded random sites and tests them as a tiling by area and by sampling.
// Positive areas that add up to the rectangle's, together with a grid of points that each fall in
// some cell, rule out gaps and overlaps beyond the tolerances. Cells stay in the order of their
// sites, which lets a site be tested against the cell of the same index.
bool Inside(const std::vector<glm::vec2>& cell, glm::vec2 p) {
    for (size_t i = 0, n = cell.size(); i < n; ++i) {
        const glm::vec2 a = cell[i], b = cell[(i + 1) % n];
        // The cross product is negative when p lies right of the edge, which is outside a
        // counter-clockwise cell. The small tolerance lets a point on a shared border belong to
        // both neighbours.
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < -1e-6f) return false;
    }
    return !cell.empty();
}
} // namespace

TEST(VoronoiCells, CellsTileTheRectangleExactlyOnePerSite) {
    struct Case {
        int seed, sites;
        glm::vec2 size;
    } cases[] = {{118, 40, {0.8716f, 0.4903f}},
                 {7, 10, {0.8716f, 0.4903f}},
                 {3, 400, {0.4903f, 0.8716f}},
                 {0, 1, {1.0f, 1.0f}}};
    for (const auto& c : cases) {
        using Quorvel::Text3D::SharedRandom;
        SharedRandom::InitState(c.seed);
        std::vector<glm::vec2> sites;
        for (int i = 0; i < c.sites; ++i) {
            // Draws x in its own statement because C++ does not fix the order in which arguments
            // are evaluated; otherwise x and y could trade random values between compilers.
            const float x = SharedRandom::Range(0.0f, c.size.x);
            sites.emplace_back(x, SharedRandom::Range(0.0f, c.size.y));
        }
        const auto cells = VoronoiCells::Build(sites, c.size);
        ASSERT_EQ(cells.size(), size_t(c.sites));
        double total = 0.0;
        for (size_t i = 0; i < cells.size(); ++i) {
            ASSERT_GE(cells[i].size(), 3u) << "cell " << i;
            const float a = VoronoiCells::Area(cells[i]);
            EXPECT_GT(a, 0.0f) << "cell " << i << " is counter-clockwise";
            EXPECT_TRUE(Inside(cells[i], sites[i])) << "cell " << i << " holds its site";
            total += a;
        }
        EXPECT_NEAR(total, double(c.size.x) * c.size.y, 1e-5) << "seed " << c.seed;
        // Every sample point of the rectangle lies in exactly one cell (borders aside).
        for (int y = 0; y < 37; ++y)
            for (int x = 0; x < 53; ++x) {
                const glm::vec2 p((x + 0.37f) / 53 * c.size.x, (y + 0.61f) / 37 * c.size.y);
                int in = 0;
                for (const auto& cell : cells) in += Inside(cell, p) ? 1 : 0;
                EXPECT_GE(in, 1) << p.x << "," << p.y;
                EXPECT_LE(in, 2) << p.x << "," << p.y; // 2 only on a shared border
            }
    }
}

TEST(VoronoiCells, ARepeatedSiteGetsNoCellAndNothingIsCoveredTwice) {
    const glm::vec2 size(1.0f, 0.5f);
    const auto cells = VoronoiCells::Build({{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.25f}}, size);
    ASSERT_EQ(cells.size(), 3u);
    // The repeated site keeps an empty slot, so later indices would still match their sites.
    EXPECT_TRUE(cells[2].empty());
    EXPECT_NEAR(VoronoiCells::Area(cells[0]) + VoronoiCells::Area(cells[1]), 0.5f, 1e-6);
}
