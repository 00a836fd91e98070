/*
 * Derives edge normals, bevel directions and corner angles from a closed loop of points. The
 * lookups wrap their index, so the first point's predecessor is the last point. The edge normals
 * feed the directions and the angle, and a change to their sign would turn every bevel inwards.
 */
#include "props/text/extrudo/Contour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Halvane::Extrudo {

namespace {
constexpr glm::vec3 kBack{0.0f, 0.0f, 1.0f};
float Cross2(const glm::vec3& u, const glm::vec3& v) { return u.x * v.y - u.y * v.x; }
} // namespace

Contour::Contour(std::vector<glm::vec3> vertexPositions, const glm::vec3& normal)
    : verts(std::move(vertexPositions)), Normal(normal) {}

glm::vec3 Contour::Normalized(const glm::vec3& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : glm::vec3(0.0f);
}

void Contour::Clamp(int& index) const {
    const int n = Count();
    // With no points the loops below would add or subtract zero without end.
    if (n <= 0) return;
    while (index < 0) index += n;
    while (index >= n) index -= n;
}

int Contour::wrap(int i) const {
    Clamp(i);
    return i;
}

glm::vec3 Contour::GetPrev(int i) const { return verts[static_cast<size_t>(wrap(i - 1))]; }
glm::vec3 Contour::GetCurr(int i) const { return verts[static_cast<size_t>(wrap(i))]; }
glm::vec3 Contour::GetNext(int i) const { return verts[static_cast<size_t>(wrap(i + 1))]; }

// An edge along +x with Normal (0, 0, -1) gives (0, 1, 0), to the left of the edge. A zero-length
// edge gives the zero vector.
glm::vec3 Contour::GetPrevFaceNormal(int i) const { return Normalized(glm::cross(GetCurr(i) - GetPrev(i), Normal)); }
glm::vec3 Contour::GetNextFaceNormal(int i) const { return Normalized(glm::cross(GetNext(i) - GetCurr(i), Normal)); }
glm::vec3 Contour::GetAverageFaceNormal(int i) const { return Normalized(GetPrevFaceNormal(i) + GetNextFaceNormal(i)); }
glm::vec3 Contour::GetPrevFaceBevelVertexDirection(int i) const { return GetPrevFaceNormal(i) + kBack; }
glm::vec3 Contour::GetAverageFaceBevelVertexDirection(int i) const { return GetAverageFaceNormal(i) + kBack; }
glm::vec3 Contour::GetNextFaceBevelVertexDirection(int i) const { return GetNextFaceNormal(i) + kBack; }
glm::vec3 Contour::GetCornerBevelVertexDirection(int i) const {
    return GetPrevFaceNormal(i) + GetNextFaceNormal(i) + kBack;
}

glm::vec3 Contour::GetIntersectingFaceBevelVertexDirection(int i) const {
    const glm::vec3 p = GetPrev(i), c = GetCurr(i), n = GetNext(i);
    const glm::vec3 fP = GetPrevFaceNormal(i), fN = GetNextFaceNormal(i);
    const float den = Cross2(n - c, p - c);
    if (std::abs(den) > std::numeric_limits<float>::denorm_min()) {
        // Solves for where the two shifted edge lines cross, measured along the next edge. Points
        // (-1, 0), (0, 0), (0, -1) have normals (0, 1) and (1, 0), so t = -1 and the result is (1,
        // 1, 1).
        const float t = Cross2(fP - fN, p - c) / den;
        return (n - c) * t + fN + kBack;
    }
    // Parallel edges have no single crossing, so the next edge's normal serves as the offset.
    return fN + kBack;
}

float Contour::GetSignedAngle(int i) const {
    const glm::vec3 a = GetPrevFaceNormal(i), b = GetNextFaceNormal(i);
    const float m = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (m < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    float angle = std::acos(std::clamp(glm::dot(a, b) / m, -1.0f, 1.0f)) * 57.29578f;
    // Normals (0, 1, 0) then (1, 0, 0) about (0, 0, -1) give +90.
    if (glm::dot(Normal, glm::cross(a, b)) < 0.0f) angle = -angle;
    return angle;
}

std::string Contour::ToString() const {
    std::string s;
    char buf[160];
    for (size_t i = 0; i < verts.size(); ++i) {
        std::snprintf(buf, sizeof buf, "v%zu: (%.5f, %.5f, %.5f)\n", i, static_cast<double>(verts[i].x),
                      static_cast<double>(verts[i].y), static_cast<double>(verts[i].z));
        s += buf;
    }
    return s;
}

} // namespace Halvane::Extrudo
