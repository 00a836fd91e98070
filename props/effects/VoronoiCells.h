#pragma once
// Voronoi regions of 2D sites clipped to a rectangle: each region is the rectangle cut by the
// half-planes nearer its site than each neighbour. Neighbours are visited ring by ring over a
// bucket grid, stopping once no farther site can cut the region, so evenly spread sites cost
// about linear time.
#include <glm/glm.hpp>

#include <vector>

namespace Quorvel::AE {

class VoronoiCells {
public:
    using Polygon = std::vector<glm::vec2>; // corners in counter-clockwise order
    // One region per site, in site order; a site outside the bounds or equal to an earlier one
    // gets an empty region.
    static std::vector<Polygon> Regions(const std::vector<glm::vec2>& sites, glm::vec2 min, glm::vec2 max);
};

} // namespace Quorvel::AE
