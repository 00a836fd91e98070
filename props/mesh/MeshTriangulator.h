#pragma once
// Constrained Delaunay triangulation of polygons with holes, with optional area refinement and
// centroidal Voronoi (Lloyd) smoothing. Input points come first in the output, in input order;
// points the refinement adds follow in the triangulation's enumeration order.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace Quorvel::Mesh {

struct TriContour {
    std::vector<glm::vec2> Points; // closed: the last point joins the first
    bool Hole = false;
};

struct TriResult {
    std::vector<glm::vec2> Points;
    std::vector<std::int64_t> Triangles; // three vertex numbers each, the triangulation's own winding
};

class MeshTriangulator {
public:
    // Triangulates the region inside the contours (holes removed by nesting), keeping every
    // contour edge. With `maxArea` > 0 the mesh is refined to that triangle area and then
    // smoothed with `smoothPasses` Lloyd passes. Errors are logged; the coarser mesh is kept.
    // Fewer than three distinct points, or all on one line, give an empty result.
    static TriResult Triangulate(const std::vector<TriContour>& contours, double maxArea = 0.0, int smoothPasses = 0);
    // The area of the largest triangle of `r`.
    static double LargestTriangleArea(const TriResult& r);
};

} // namespace Quorvel::Mesh
