#pragma once
// Splits a triangle mesh by a plane into the part on the side the normal points to (signed
// distance >= 0) and the rest, closing each part's cut with a cap triangulated from the cut's
// outlines (holes by nesting). Cut points take the texture coordinates and colours of the edge
// they lie on; cap vertices get the colour `capColor`.
#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class Mesh;
}

namespace Quorvel::Mesh {

struct PieceGeometry {
    std::vector<glm::vec3> Vertices;
    std::vector<glm::vec2> UVs;
    std::vector<glm::vec4> Colors;
    std::vector<std::uint32_t> Triangles;

    bool Empty() const { return Triangles.empty(); }
    // A drawable mesh with normals, tangents and bounds.
    std::shared_ptr<Engine::Mesh> ToMesh() const;
};

class MeshSplitter {
public:
    // [0] the side the normal points to, [1] the other; either may be empty.
    static std::array<PieceGeometry, 2> Split(const PieceGeometry& g, glm::vec3 point, glm::vec3 normal,
                                              glm::vec4 capColor = glm::vec4(1.0f));
};

} // namespace Quorvel::Mesh
