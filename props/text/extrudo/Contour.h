#pragma once
// One closed boundary of a glyph's filled outline (no repeated end point) and the normal of its
// plane. Seen with x right and y up, the filled region lies to the right of every edge, so the
// face normals below point away from it.
#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace Halvane::Extrudo {

class Contour {
public:
    Contour() = default;
    Contour(std::vector<glm::vec3> vertexPositions, const glm::vec3& normal);

    int Count() const { return static_cast<int>(verts.size()); }
    const std::vector<glm::vec3>& Vertices() const { return verts; }
    std::vector<glm::vec3> VertexList() const { return verts; }
    bool IsValid() const { return verts.size() > 2; }
    // Wraps index into 0 .. Count - 1; only for valid contours.
    void Clamp(int& index) const;

    glm::vec3 GetPrev(int i) const;
    glm::vec3 GetCurr(int i) const;
    glm::vec3 GetNext(int i) const;
    glm::vec3 GetPrevFaceNormal(int i) const;
    glm::vec3 GetNextFaceNormal(int i) const;
    glm::vec3 GetAverageFaceNormal(int i) const;
    glm::vec3 GetPrevFaceBevelVertexDirection(int i) const;
    glm::vec3 GetAverageFaceBevelVertexDirection(int i) const;
    glm::vec3 GetNextFaceBevelVertexDirection(int i) const;
    // Previous plus next face normal, z + 1, not normalised.
    glm::vec3 GetCornerBevelVertexDirection(int i) const;
    // The miter: offset to where the two edge lines meet once moved out by one unit, z + 1.
    glm::vec3 GetIntersectingFaceBevelVertexDirection(int i) const;
    // Degrees from the previous to the next face normal about Normal: convex corners positive.
    float GetSignedAngle(int i) const;
    std::string ToString() const;

    // Divides by the length when it exceeds 1e-5, else the zero vector.
    static glm::vec3 Normalized(const glm::vec3& v);

    std::vector<glm::vec3> verts;
    glm::vec3 Normal{0.0f, 0.0f, -1.0f};

private:
    int wrap(int i) const;
};

} // namespace Halvane::Extrudo
