#pragma once
// Geometric checks of built glyph meshes.
#include "engine/mesh/Mesh.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <cmath>
#include <map>
#include <tuple>

namespace QvTest {

inline float TriangleArea2(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    return glm::length(glm::cross(b - a, c - a));
}

inline bool Collapsed(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) { return a == b || b == c || a == c; }

// Volume enclosed by the triangles of every submesh; positive when their winding faces outward.
inline double SignedVolume(const Engine::Mesh& mesh) {
    double volume = 0;
    const auto& v = mesh.Vertices();
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const auto& idx = mesh.Indices(s);
        for (size_t i = 0; i + 2 < idx.size(); i += 3)
            volume += glm::dot(glm::dvec3(v[idx[i]]), glm::cross(glm::dvec3(v[idx[i + 1]]), glm::dvec3(v[idx[i + 2]])));
    }
    return volume / 6.0;
}

// Positions welded by exact equality, every directed edge of a triangle with three distinct
// corners meets its reverse exactly once: the surface is closed and wound the same way all over.
inline void ExpectClosedSurface(const Engine::Mesh& mesh) {
    using Key = std::tuple<float, float, float>;
    auto key = [](const glm::vec3& v) { return Key(v.x, v.y, v.z); };
    std::map<std::pair<Key, Key>, int> edges;
    const auto& v = mesh.Vertices();
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const auto& idx = mesh.Indices(s);
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            const glm::vec3 a = v[idx[i]], b = v[idx[i + 1]], c = v[idx[i + 2]];
            if (Collapsed(a, b, c)) continue; // the zero-width quads at corners
            ++edges[{key(a), key(b)}];
            ++edges[{key(b), key(c)}];
            ++edges[{key(c), key(a)}];
        }
    }
    int open = 0, doubled = 0;
    for (const auto& [e, n] : edges) {
        if (n != 1) ++doubled;
        const auto back = edges.find({e.second, e.first});
        if (back == edges.end() || back->second != 1) ++open;
    }
    EXPECT_EQ(open, 0) << "edges without a matching reverse edge";
    EXPECT_EQ(doubled, 0) << "edges used twice in the same direction";
}

// The winding of every triangle of `sub` with three distinct corners agrees with its normals.
inline void ExpectWindingMatchesNormals(const Engine::Mesh& mesh, int sub) {
    const auto& v = mesh.Vertices();
    const auto& n = mesh.Normals();
    const auto& idx = mesh.Indices(sub);
    int wrong = 0;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const glm::vec3 a = v[idx[i]], b = v[idx[i + 1]], c = v[idx[i + 2]];
        if (Collapsed(a, b, c)) continue;
        const glm::vec3 g = glm::cross(b - a, c - a);
        if (glm::length(g) < 1e-12f) continue;
        if (glm::dot(g, n[idx[i]] + n[idx[i + 1]] + n[idx[i + 2]]) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "triangles of submesh " << sub << " wound against their normals";
}

} // namespace QvTest
