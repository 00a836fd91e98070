#pragma once
// A pane cut into convex pieces: the Voronoi cells of seed points, clipped to the pane's
// rectangle. Seeds in rings round an impact point give the radial cracks of struck glass.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace Quorvel::Models {

class GlassCut {
public:
    using Polygon = std::vector<glm::vec2>; // counter-clockwise

    // The impact point, then `rings` rings of seeds round it, each ring wider and fuller than the
    // last, jittered by a generator seeded with `seed` (the same seed gives the same cut).
    static std::vector<glm::vec2> RadialSeeds(glm::vec2 impact, float spacing, int rings, std::uint32_t seed);
    // Each seed's cell within lo..hi, in seed order; cells without area are left out, so the
    // pieces cover the rectangle exactly once.
    static std::vector<Polygon> Cells(const std::vector<glm::vec2>& seeds, glm::vec2 lo, glm::vec2 hi);
    static float Area(const Polygon& p);
    static glm::vec2 Centroid(const Polygon& p);
};

} // namespace Quorvel::Models
