#pragma once
// Packs many copies of small shape meshes into one mesh so that thousands of particles or balls
// draw in one call. Copy n of copyCount carries n / copyCount in the red channel of its vertex
// colours (the mesh has no second texture channel); shaders look the copy's state up by it.
// At most 4096 copies and 65535 vertices, so 16-bit indices address every vertex.
#include "engine/mesh/Mesh.h"

#include <memory>
#include <vector>

namespace Quorvel::Models {

class BulkMesh {
public:
    static constexpr int kMaxCopies = 4096;
    static constexpr int kMaxVertices = 65535;

    // One source shape: the arrays of its first sub-mesh.
    struct ShapeCacheData {
        std::vector<glm::vec3> vertices, normals;
        std::vector<glm::vec4> tangents;
        std::vector<glm::vec2> uv;
        std::vector<std::uint32_t> indices;
        explicit ShapeCacheData(const Engine::Mesh* mesh); // null: the built-in two-sided square
        int VertexCount() const { return static_cast<int>(vertices.size()); }
        int IndexCount() const { return static_cast<int>(indices.size()); }
    };

    // Shapes are used in turn (copy n takes shape n modulo their count); none stands for the
    // built-in square.
    explicit BulkMesh(const std::vector<const Engine::Mesh*>& shapes = {});
    void Rebuild(const std::vector<const Engine::Mesh*>& shapes);
    void Release();

    const std::shared_ptr<Engine::Mesh>& mesh() const { return mesh_; }
    int copyCount() const { return copyCount_; }
    // Half the side of the cube, centred on the origin, that the mesh claims as its bounds.
    static constexpr float kBoundsHalfSide = 500.0f;

private:
    void CombineMeshes(const std::vector<const Engine::Mesh*>& shapes);
    std::shared_ptr<Engine::Mesh> mesh_;
    int copyCount_ = 0;
};

} // namespace Quorvel::Models
