#pragma once
// Reads a 3D model file (FBX, glTF, GLB, OBJ) into plain meshes: triangulated, normals made
// where the file has none. Model layers build their views from this.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvel::Project {

struct ModelMesh {
    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;         // empty when the mesh has none
    std::vector<std::uint32_t> indices; // triangles
    int material = 0;
};

struct ModelData {
    std::vector<ModelMesh> meshes;
    std::vector<std::string> materials;
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
    size_t TriangleCount() const;
};

class ModelLoader {
public:
    // True for the file extensions that import as models (".fbx", ".glb", ".gltf", ".obj").
    static bool IsModelFile(const std::string& path);
    // False with the reason when the file cannot be read or holds no mesh.
    static bool Load(const std::string& path, ModelData& out, std::string* error = nullptr);
};

} // namespace Quorvel::Project
