/*
 * Copies each source shape into plain arrays, appends those arrays in turn with shifted indices
 * until a limit is hit, and makes one mesh of the result. The constructor and Rebuild share
 * CombineMeshes, which may return early without touching the members; Rebuild therefore releases
 * first, so an early return leaves a null mesh and a count of 0.
 */
#include "props/models/BulkMesh.h"

namespace Quorvel::Models {

BulkMesh::ShapeCacheData::ShapeCacheData(const Engine::Mesh* mesh) {
    if (!mesh) {
        // Four corners per side, because the two sides need opposite normals; the back repeats the
        // corners with x mirrored.
        const glm::vec3 front(0, 0, 1), back(0, 0, -1);
        vertices = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
        normals = {front, front, front, front, back, back, back, back};
        tangents = {{1, 0, 0, 1},  {1, 0, 0, 1},  {1, 0, 0, 1},  {1, 0, 0, 1},
                    {-1, 0, 0, 1}, {-1, 0, 0, 1}, {-1, 0, 0, 1}, {-1, 0, 0, 1}};
        uv = {{0, 1}, {1, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 0}, {0, 0}};
        indices = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
        return;
    }
    vertices = mesh->Vertices();
    const size_t n = vertices.size();
    normals = mesh->Normals();
    // Pads missing entries so that every array is as long as the vertices; a shorter one would
    // shift the attributes of all later copies.
    normals.resize(n, glm::vec3(0, 0, 1));
    tangents = mesh->Tangents();
    tangents.resize(n, glm::vec4(1, 0, 0, 1));
    uv = mesh->UVs();
    uv.resize(n, glm::vec2(0));
    indices = mesh->Indices(0);
}

BulkMesh::BulkMesh(const std::vector<const Engine::Mesh*>& shapes) { CombineMeshes(shapes); }

void BulkMesh::Rebuild(const std::vector<const Engine::Mesh*>& shapes) {
    Release();
    CombineMeshes(shapes);
}

void BulkMesh::Release() {
    if (!mesh_) return;
    mesh_.reset();
    copyCount_ = 0;
}

void BulkMesh::CombineMeshes(const std::vector<const Engine::Mesh*>& shapes) {
    std::vector<ShapeCacheData> cache;
    for (const auto* s : shapes) cache.emplace_back(s);
    if (cache.empty()) cache.emplace_back(nullptr);
    long total = 0;
    for (const auto& s : cache) total += s.VertexCount();
    // Without this, shapes with no vertices would never reach the vertex limit and would count as
    // 4096 empty copies.
    if (total == 0) return;

    int copies = 0;
    size_t vertexTotal = 0, indexTotal = 0;
    while (copies < kMaxCopies) {
        const auto& s = cache[static_cast<size_t>(copies) % cache.size()];
        // Stops at the first shape that does not fit, even if a later one would, which keeps the
        // shape of copy n at n modulo the shape count. The 8-vertex square reaches 4096 copies
        // with 32768 vertices; a lone 24-vertex shape stops at 2730.
        if (vertexTotal + static_cast<size_t>(s.VertexCount()) > static_cast<size_t>(kMaxVertices)) break;
        vertexTotal += static_cast<size_t>(s.VertexCount());
        indexTotal += static_cast<size_t>(s.IndexCount());
        ++copies;
    }
    if (copies == 0) return;

    std::vector<glm::vec3> vertices, normals;
    std::vector<glm::vec4> tangents, colours;
    std::vector<glm::vec2> uv;
    std::vector<std::uint32_t> indices;
    vertices.reserve(vertexTotal);
    normals.reserve(vertexTotal);
    tangents.reserve(vertexTotal);
    colours.reserve(vertexTotal);
    uv.reserve(vertexTotal);
    indices.reserve(indexTotal);
    for (int n = 0; n < copies; ++n) {
        const auto& s = cache[static_cast<size_t>(n) % cache.size()];
        const auto offset = static_cast<std::uint32_t>(vertices.size());
        vertices.insert(vertices.end(), s.vertices.begin(), s.vertices.end());
        normals.insert(normals.end(), s.normals.begin(), s.normals.end());
        tangents.insert(tangents.end(), s.tangents.begin(), s.tangents.end());
        uv.insert(uv.end(), s.uv.begin(), s.uv.end());
        for (auto i : s.indices) indices.push_back(i + offset);
        // Runs from 0 to just under 1: with 4096 copies, copy 1024 gets 0.25.
        const float id = static_cast<float>(n) / static_cast<float>(copies);
        colours.insert(colours.end(), s.vertices.size(), glm::vec4(id, 0, 0, 1));
    }
    mesh_ = Engine::Mesh::Create();
    mesh_->SetName("bulk");
    mesh_->SetVertices(std::move(vertices));
    mesh_->SetNormals(std::move(normals));
    mesh_->SetTangents(std::move(tangents));
    mesh_->SetUVs(std::move(uv));
    mesh_->SetColors(std::move(colours));
    mesh_->SetIndices(std::move(indices));
    copyCount_ = copies;
}

} // namespace Quorvel::Models
