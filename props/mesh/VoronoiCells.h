#pragma once
// The Voronoi cells of sites in a rectangle, each clipped to it: one convex polygon per site, in
// site order, corners counter-clockwise (x right, y up). The cells tile the rectangle.
#include <glm/glm.hpp>

#include <vector>

namespace Quorvel::Mesh {

class VoronoiCells {
public:
    // A site that repeats an earlier one gets an empty cell, so that no area is covered twice.
    static std::vector<std::vector<glm::vec2>> Build(const std::vector<glm::vec2>& sites, glm::vec2 size);
    // Keeps the part of a convex polygon where dot(p - origin, normal) <= 0.
    static std::vector<glm::vec2> Clip(const std::vector<glm::vec2>& polygon, glm::vec2 origin, glm::vec2 normal);
    static float Area(const std::vector<glm::vec2>& polygon);
};

} // namespace Quorvel::Mesh
