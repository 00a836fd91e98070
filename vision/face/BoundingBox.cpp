/*
 * Does the geometry of face crops: boxes held as two corners, their overlap, and 4x4 matrices that
 * place the unit square on part of an image.
 */
#include "vision/face/BoundingBox.h"

#include "vision/face/FaceDetection.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvel::Data {

// The detection's extent is a full size, unlike Extent(), hence the half: centre 0.5 and extent
// 0.2 give 0.4 to 0.6.
BoundingBox::BoundingBox(const FaceDetection& d) : Min(d.center - d.extent * 0.5f), Max(d.center + d.extent * 0.5f) {}

// The longer side sets both: 0.4 by 0.2 becomes 0.4 by 0.4 about the same centre.
BoundingBox BoundingBox::Squarified() const {
    const glm::vec2 e = Extent();
    const float s = std::max(e.x, e.y);
    return CenterExtent(Center(), {s, s});
}

glm::mat4 BoundingBox::CropMatrix() const { return MathUtil::ScaleOffset(Max - Min, Min); }

float BoundingBox::CalculateIOU(const BoundingBox& a, const BoundingBox& b) {
    // Clamped at 0 because two negative gaps would multiply to a positive overlap.
    const float w = std::max(0.0f, std::min(a.Max.x, b.Max.x) - std::max(a.Min.x, b.Min.x));
    const float h = std::max(0.0f, std::min(a.Max.y, b.Max.y) - std::max(a.Min.y, b.Min.y));
    const float overlap = w * h;
    const float areaA = (a.Max.x - a.Min.x) * (a.Max.y - a.Min.y);
    const float areaB = (b.Max.x - b.Min.x) * (b.Max.y - b.Min.y);
    const float uni = areaA + areaB - overlap;
    return uni > 0.0f ? overlap / uni : 0.0f;
}

namespace MathUtil {

float Angle(glm::vec2 v) { return std::atan2(v.y, v.x); }

// Turns about (0.5, 0.5), so the middle of the unit square stays put.
glm::mat4 ZRotateAtCenter(float a) {
    const glm::mat4 to = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.5f, 0.0f));
    const glm::mat4 back = glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f));
    return to * glm::rotate(glm::mat4(1.0f), a, glm::vec3(0.0f, 0.0f, 1.0f)) * back;
}

// Maps x to 1 - x, which keeps the unit square on itself.
glm::mat4 HorizontalFlip() {
    return glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 0.0f, 0.0f)) *
           glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
}

glm::mat4 ScaleOffset(glm::vec2 scale, glm::vec2 offset) {
    return glm::translate(glm::mat4(1.0f), glm::vec3(offset, 0.0f)) *
           glm::scale(glm::mat4(1.0f), glm::vec3(scale, 1.0f));
}

// The turn comes before the scale, while the crop is still square.
glm::mat4 CropMatrix(float angle, glm::vec2 scale, glm::vec2 offset) {
    return ScaleOffset(scale, offset) * ZRotateAtCenter(angle);
}

} // namespace MathUtil

} // namespace Quorvel::Data
