#pragma once
// Working buffers of one glyph mesh: positions, per-submesh triangle lists, normals, texture
// coordinates and the glyph's attribute rings; turned into an engine mesh at the end.
#include "props/text/extrudo/ContourVertexAttributes.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Mesh;
}

namespace Halvane::Extrudo {

struct MeshAttributes {
    // Empty lists; one empty index array (submesh 0).
    MeshAttributes();
    // Copies of every list; the rings are shared, not copied.
    MeshAttributes(const MeshAttributes& other) = default;
    MeshAttributes& operator=(const MeshAttributes& other) = default;
    explicit MeshAttributes(const Engine::Mesh& mesh);
    MeshAttributes(std::vector<glm::vec3> verticies, std::vector<std::vector<std::uint32_t>> indicies,
                   std::vector<glm::vec3> normals, std::vector<glm::vec2> uvs);

    // A new mesh; positions and texture coordinates multiplied by `scale`, normals kept.
    std::shared_ptr<Engine::Mesh> ToMesh(float scale) const;
    std::string ToString() const;

    std::vector<glm::vec3> Verticies;
    std::vector<std::vector<std::uint32_t>> Indicies;
    std::vector<glm::vec3> Normals;
    std::vector<glm::vec2> UVs;
    std::vector<AttributeRingPtr> VertexAttributes;
};

} // namespace Halvane::Extrudo
