/*
 * Converts glyph buffers to and from engine meshes and prints them as text. Each entry of Indicies
 * corresponds to one submesh, in the same order, in both directions. VertexAttributes takes no
 * part: it is neither filled from a mesh, nor passed to one, nor printed.
 */
#include "props/text/extrudo/MeshAttributes.h"

#include "engine/mesh/Mesh.h"

#include <cstdio>

namespace Halvane::Extrudo {

namespace {
std::string F5(float v) {
    // The largest float has 39 digits before the point; with sign, point, five decimals and
    // terminator that is 47 characters, so 64 suffice.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.5f", static_cast<double>(v));
    return buf;
}
std::string F5(const glm::vec3& v) { return "(" + F5(v.x) + ", " + F5(v.y) + ", " + F5(v.z) + ")"; }
std::string F5(const glm::vec2& v) { return "(" + F5(v.x) + ", " + F5(v.y) + ")"; }
} // namespace

// Starts with one empty index list, so ToMesh yields one submesh even if nothing is added.
MeshAttributes::MeshAttributes() : Indicies(1) {}

MeshAttributes::MeshAttributes(const Engine::Mesh& mesh)
    : Verticies(mesh.Vertices()), Normals(mesh.Normals()), UVs(mesh.UVs()) {
    for (int i = 0; i < mesh.SubMeshCount(); ++i) Indicies.push_back(mesh.Indices(i));
}

MeshAttributes::MeshAttributes(std::vector<glm::vec3> verticies, std::vector<std::vector<std::uint32_t>> indicies,
                               std::vector<glm::vec3> normals, std::vector<glm::vec2> uvs)
    : Verticies(std::move(verticies)), Indicies(std::move(indicies)), Normals(std::move(normals)), UVs(std::move(uvs)) {
}

std::shared_ptr<Engine::Mesh> MeshAttributes::ToMesh(float scale) const {
    auto mesh = Engine::Mesh::Create();
    // Scaling works on temporary lists, so this object keeps its own values: at scale 0.5,
    // position (2, 4, 0) reaches the mesh as (1, 2, 0). A scale of exactly 1 skips the arithmetic.
    if (scale != 1.0f) {
        std::vector<glm::vec3> v;
        v.reserve(Verticies.size());
        for (const auto& p : Verticies) v.push_back(p * scale);
        std::vector<glm::vec2> uv;
        uv.reserve(UVs.size());
        for (const auto& t : UVs) uv.push_back(t * scale);
        mesh->SetVertices(std::move(v));
        mesh->SetUVs(std::move(uv));
    } else {
        mesh->SetVertices(Verticies);
        mesh->SetUVs(UVs);
    }
    mesh->SetNormals(Normals);
    mesh->SetSubMeshCount(static_cast<int>(Indicies.size()));
    for (size_t i = 0; i < Indicies.size(); ++i) mesh->SetIndices(Indicies[i], static_cast<int>(i));
    return mesh;
}

std::string MeshAttributes::ToString() const {
    std::string s;
    for (size_t i = 0; i < Indicies.size(); ++i) {
        s += "Indices " + std::to_string(i) + "\n";
        for (auto index : Indicies[i]) s += std::to_string(index) + "\n";
    }
    s += "Verts\n";
    for (const auto& v : Verticies) s += F5(v) + "\n";
    s += "Norms\n";
    for (const auto& n : Normals) s += F5(n) + "\n";
    s += "UVs\n";
    for (const auto& t : UVs) s += F5(t) + "\n";
    return s;
}

} // namespace Halvane::Extrudo
