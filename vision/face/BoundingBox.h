#pragma once
// An axis-aligned box in normalised image coordinates, and the matrix that maps the crop square
// onto it.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace Quorvel::Data {

struct FaceDetection;

struct BoundingBox {
    glm::vec2 Min{0.0f}, Max{0.0f};

    BoundingBox() = default;
    BoundingBox(float minX, float minY, float maxX, float maxY) : Min(minX, minY), Max(maxX, maxY) {}
    explicit BoundingBox(const glm::vec4& v) : Min(v.x, v.y), Max(v.z, v.w) {}
    // The detection carries the full width and height.
    explicit BoundingBox(const FaceDetection& d);

    glm::vec2 Center() const { return (Min + Max) * 0.5f; }
    glm::vec2 Extent() const { return (Max - Min) * 0.5f; }
    glm::vec4 AsFloat4() const { return {Min.x, Min.y, Max.x, Max.y}; }
    // True when some component of Min and some component of Max are 0.
    bool IsZero() const { return (Min.x == 0.0f || Min.y == 0.0f) && (Max.x == 0.0f || Max.y == 0.0f); }
    static BoundingBox CenterExtent(glm::vec2 c, glm::vec2 e) { return {c.x - e.x, c.y - e.y, c.x + e.x, c.y + e.y}; }
    BoundingBox Squarified() const;
    BoundingBox operator*(float s) const { return CenterExtent(Center(), Extent() * s); }
    // T(Min) . S(Max - Min, 1): the crop square onto the box.
    glm::mat4 CropMatrix() const;
    static float CalculateIOU(const BoundingBox& a, const BoundingBox& b);
};

// The matrices of the crops (column vectors; products applied right to left).
namespace MathUtil {
float Angle(glm::vec2 v);
glm::mat4 ZRotateAtCenter(float a);
glm::mat4 HorizontalFlip();
glm::mat4 ScaleOffset(glm::vec2 scale, glm::vec2 offset);
glm::mat4 CropMatrix(float angle, glm::vec2 scale, glm::vec2 offset);
inline glm::mat4 Mul(const glm::mat4& a, const glm::mat4& b, const glm::mat4& c) { return a * b * c; }
inline glm::mat4 Mul(const glm::mat4& a, const glm::mat4& b, const glm::mat4& c, const glm::mat4& d) {
    return a * b * c * d;
}
inline glm::mat4 Mul(const glm::mat4& a, const glm::mat4& b, const glm::mat4& c, const glm::mat4& d,
                     const glm::mat4& e) {
    return a * b * c * d * e;
}
} // namespace MathUtil

} // namespace Quorvel::Data
