#include "engine/mesh/Mesh.h"

#include "engine/gpu/GfxContext.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <cmath>

namespace Engine {

std::shared_ptr<Mesh> Mesh::Quad() {
    auto m = Create();
    m->SetVertices({{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}});
    m->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    m->SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m->SetIndices({0, 1, 2, 0, 2, 3});
    return m;
}

Mesh::~Mesh() { ReleaseGL(); }

void Mesh::ReleaseGL() {
    if (generation_ == GfxContext::Generation() && GfxContext::Current()) {
        if (vao_) glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(5, vbo_);
        if (ibo_) glDeleteBuffers(1, &ibo_);
    }
    vao_ = ibo_ = 0;
    std::fill(std::begin(vbo_), std::end(vbo_), 0u);
}

void Mesh::SetVertices(std::vector<glm::vec3> v) {
    vertices_ = std::move(v);
    RecalculateBounds();
    dirty_ = true;
}
void Mesh::SetNormals(std::vector<glm::vec3> v) {
    normals_ = std::move(v);
    dirty_ = true;
}
void Mesh::SetUVs(std::vector<glm::vec2> v) {
    uvs_ = std::move(v);
    dirty_ = true;
}
void Mesh::SetColors(std::vector<glm::vec4> v) {
    colors_ = std::move(v);
    dirty_ = true;
}
void Mesh::SetTangents(std::vector<glm::vec4> v) {
    tangents_ = std::move(v);
    dirty_ = true;
}

void Mesh::SetSubMeshCount(int n) {
    subs_.resize(static_cast<size_t>(std::max(n, 1)));
    dirty_ = true;
}

bool Mesh::SetIndices(std::vector<std::uint32_t> indices, int sub) {
    if (sub < 0) return false;
    if (static_cast<size_t>(sub) >= subs_.size()) subs_.resize(static_cast<size_t>(sub) + 1);
    for (auto i : indices) {
        if (i >= vertices_.size()) {
            Log::Error("Mesh.SetIndices: index " + std::to_string(i) + " is past the vertex count");
            return false;
        }
    }
    subs_[static_cast<size_t>(sub)] = std::move(indices);
    dirty_ = true;
    return true;
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uvs_.clear();
    colors_.clear();
    tangents_.clear();
    subs_.assign(1, {});
    bounds_ = {};
    dirty_ = true;
}

const std::vector<std::uint32_t>& Mesh::Indices(int sub) const {
    static const std::vector<std::uint32_t> none;
    if (sub < 0 || static_cast<size_t>(sub) >= subs_.size()) return none;
    return subs_[static_cast<size_t>(sub)];
}

void Mesh::RecalculateBounds() {
    bounds_ = {};
    if (vertices_.empty()) return;
    bounds_.min = bounds_.max = vertices_[0];
    for (const auto& v : vertices_) {
        bounds_.min = glm::min(bounds_.min, v);
        bounds_.max = glm::max(bounds_.max, v);
    }
}

void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> n(vertices_.size(), glm::vec3(0.0f));
    for (const auto& sub : subs_) {
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            const glm::vec3 a = vertices_[sub[i]], b = vertices_[sub[i + 1]], c = vertices_[sub[i + 2]];
            const glm::vec3 f = glm::cross(b - a, c - a);
            n[sub[i]] += f;
            n[sub[i + 1]] += f;
            n[sub[i + 2]] += f;
        }
    }
    for (auto& v : n) {
        const float len = glm::length(v);
        v = len > 0.0f ? v / len : glm::vec3(0, 0, -1);
    }
    SetNormals(std::move(n));
}

void Mesh::RecalculateTangents() {
    const size_t n = vertices_.size();
    if (normals_.size() != n || uvs_.size() != n) {
        Log::Warning("Mesh.RecalculateTangents: needs one normal and one texture coordinate per vertex");
        return;
    }
    std::vector<glm::vec3> tan(n, glm::vec3(0.0f)), bitan(n, glm::vec3(0.0f));
    for (const auto& sub : subs_) {
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            const std::uint32_t a = sub[i], b = sub[i + 1], c = sub[i + 2];
            const glm::vec3 e1 = vertices_[b] - vertices_[a], e2 = vertices_[c] - vertices_[a];
            const glm::vec2 d1 = uvs_[b] - uvs_[a], d2 = uvs_[c] - uvs_[a];
            const float det = d1.x * d2.y - d2.x * d1.y;
            if (std::abs(det) < 1e-20f) continue; // no texture direction on this triangle
            const float r = 1.0f / det;
            const glm::vec3 t = (e1 * d2.y - e2 * d1.y) * r;
            const glm::vec3 s = (e2 * d1.x - e1 * d2.x) * r;
            for (auto v : {a, b, c}) {
                tan[v] += t;
                bitan[v] += s;
            }
        }
    }
    std::vector<glm::vec4> out(n);
    for (size_t v = 0; v < n; ++v) {
        const glm::vec3 nrm = normals_[v];
        glm::vec3 t = tan[v] - nrm * glm::dot(nrm, tan[v]); // Gram-Schmidt against the normal
        if (glm::length(t) < 1e-12f) {
            // Any direction across the normal will do where the texture gives none.
            t = std::abs(nrm.x) < 0.9f ? glm::cross(nrm, glm::vec3(1, 0, 0)) : glm::cross(nrm, glm::vec3(0, 1, 0));
            if (glm::length(t) < 1e-12f) t = glm::vec3(1, 0, 0);
        }
        t = glm::normalize(t);
        const float w = glm::dot(glm::cross(nrm, t), bitan[v]) < 0.0f ? -1.0f : 1.0f;
        out[v] = glm::vec4(t, w);
    }
    SetTangents(std::move(out));
}

void Mesh::Upload() {
    if (generation_ != GfxContext::Generation()) {
        vao_ = ibo_ = 0;
        std::fill(std::begin(vbo_), std::end(vbo_), 0u);
        generation_ = GfxContext::Generation();
    }
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(5, vbo_);
        glGenBuffers(1, &ibo_);
    }
    glBindVertexArray(vao_);
    const size_t n = vertices_.size();
    auto stream = [&](int loc, const void* data, size_t count, int comps) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo_[loc]);
        if (count == n && n > 0) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * comps * sizeof(float)), data, GL_STATIC_DRAW);
            glVertexAttribPointer(static_cast<GLuint>(loc), comps, GL_FLOAT, GL_FALSE, 0, nullptr);
            glEnableVertexAttribArray(static_cast<GLuint>(loc));
        } else {
            glDisableVertexAttribArray(static_cast<GLuint>(loc)); // the constant attribute value applies
        }
    };
    stream(0, vertices_.data(), vertices_.size(), 3);
    stream(1, normals_.data(), normals_.size(), 3);
    stream(2, uvs_.data(), uvs_.size(), 2);
    stream(3, colors_.data(), colors_.size(), 4);
    stream(4, tangents_.data(), tangents_.size(), 4);
    std::vector<std::uint32_t> all;
    subOffsets_.clear();
    for (const auto& s : subs_) {
        subOffsets_.push_back(all.size() * sizeof(std::uint32_t));
        all.insert(all.end(), s.begin(), s.end());
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(std::uint32_t)),
                 all.empty() ? nullptr : all.data(), GL_STATIC_DRAW);
    dirty_ = false;
}

bool Mesh::Bind(int sub, GLsizei& count, std::uintptr_t& offset) {
    if (sub < 0 || static_cast<size_t>(sub) >= subs_.size() || vertices_.empty()) return false;
    if (dirty_ || generation_ != GfxContext::Generation()) Upload();
    glBindVertexArray(vao_);
    // Streams the mesh lacks read these constants.
    glVertexAttrib3f(1, 0.0f, 0.0f, -1.0f);
    glVertexAttrib2f(2, 0.0f, 0.0f);
    glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(4, 1.0f, 0.0f, 0.0f, 1.0f);
    count = static_cast<GLsizei>(subs_[static_cast<size_t>(sub)].size());
    offset = subOffsets_[static_cast<size_t>(sub)];
    return count > 0;
}

} // namespace Engine
