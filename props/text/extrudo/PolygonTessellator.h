#pragma once
// Polygon tessellation of closed contours (GLU's tessellator, no GL context needed): triangles
// covering the inside region, or the closed boundaries of that region with self-intersections
// resolved. With a normal of (0, 0, -1), outer boundaries come out clockwise in the x-y plane
// (x right, y up) and hole boundaries counter-clockwise. Zero-area output is dropped.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace Halvane::Extrudo {

enum class ContourOrientation : int { Original = 0, Clockwise = 1, CounterClockwise = 2 };
enum class WindingRules : int { EvenOdd = 0, NonZero = 1, Positive = 2, Negative = 3, AbsGeqTwo = 4 };
enum class ElementType : int { Polygons = 0, BoundaryContours = 1 };

class PolygonTessellator {
public:
    void AddContour(const std::vector<glm::vec3>& points,
                    ContourOrientation orientation = ContourOrientation::Original);
    // Polygons: Elements holds three vertex indices per triangle. BoundaryContours: Elements
    // holds (first vertex, vertex count) per boundary. Intersection vertices are interpolated
    // linearly. False (and empty results) when the tessellator rejects the input.
    bool Tessellate(WindingRules rule, ElementType type, const glm::vec3& normal);

    const std::vector<glm::vec3>& Vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& Elements() const { return elements_; }
    const glm::vec3& Normal() const { return normal_; }
    int ContourCount() const { return static_cast<int>(contours_.size()); }

private:
    std::vector<std::vector<glm::vec3>> contours_;
    std::vector<glm::vec3> vertices_;
    std::vector<std::uint32_t> elements_;
    glm::vec3 normal_{0.0f};
};

} // namespace Halvane::Extrudo
