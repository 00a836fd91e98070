#pragma once
// Triangle meshes: vertex, normal, UV, colour and tangent streams with one or more sub-meshes
// (index ranges). GPU buffers are built on the first draw after a change.
#include "engine/gpu/GL.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Size() const { return max - min; }
};

class Mesh {
public:
    static std::shared_ptr<Mesh> Create() { return std::shared_ptr<Mesh>(new Mesh()); }
    // A quad from (-0.5, -0.5) to (0.5, 0.5) in the xy plane, UV 0..1, facing -z.
    static std::shared_ptr<Mesh> Quad();
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    void SetVertices(std::vector<glm::vec3> v);
    void SetNormals(std::vector<glm::vec3> v);
    void SetUVs(std::vector<glm::vec2> v);
    void SetColors(std::vector<glm::vec4> v);
    void SetTangents(std::vector<glm::vec4> v);
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    void SetSubMeshCount(int n);
    // Indices of sub-mesh `sub` (triangles). Indices past the vertex count are refused (false).
    bool SetIndices(std::vector<std::uint32_t> indices, int sub = 0);
    void Clear();

    const std::vector<glm::vec3>& Vertices() const { return vertices_; }
    const std::vector<glm::vec3>& Normals() const { return normals_; }
    const std::vector<glm::vec2>& UVs() const { return uvs_; }
    const std::vector<glm::vec4>& Colors() const { return colors_; }
    const std::vector<glm::vec4>& Tangents() const { return tangents_; }
    const std::vector<std::uint32_t>& Indices(int sub = 0) const;
    int SubMeshCount() const { return static_cast<int>(subs_.size()); }
    int VertexCount() const { return static_cast<int>(vertices_.size()); }

    void RecalculateBounds();
    void RecalculateNormals();
    // Per-vertex tangents from the texture coordinates (w: handedness); needs normals and UVs.
    void RecalculateTangents();
    const Bounds& GetBounds() const { return bounds_; }

    // Binds the vertex array (uploading when changed); returns the index count and byte offset of `sub`.
    bool Bind(int sub, GLsizei& count, std::uintptr_t& offset);

private:
    Mesh() = default;
    void Upload();
    void ReleaseGL();

    std::string name_;
    std::vector<glm::vec3> vertices_, normals_;
    std::vector<glm::vec2> uvs_;
    std::vector<glm::vec4> colors_, tangents_;
    std::vector<std::vector<std::uint32_t>> subs_{1};
    Bounds bounds_;
    bool dirty_ = true;
    GLuint vao_ = 0, vbo_[5] = {0, 0, 0, 0, 0}, ibo_ = 0;
    unsigned generation_ = 0;
    std::vector<std::uintptr_t> subOffsets_;
};

} // namespace Engine
