#pragma once
// One face found by the detector, in normalised image coordinates (80 bytes, as its records are).
#include <glm/vec2.hpp>

namespace Quorvel::Data {

struct FaceDetection {
    static constexpr int Size = 80;
    static constexpr int Max = 64;
    glm::vec2 center{0.0f};
    glm::vec2 extent{0.0f}; // full width and height of the face box
    glm::vec2 leftEye{0.0f}, rightEye{0.0f}, nose{0.0f}, mouth{0.0f}, leftEar{0.0f}, rightEar{0.0f};
    float score = 0.0f;
    float pad1 = 0.0f, pad2 = 0.0f, pad3 = 0.0f;
};
static_assert(sizeof(FaceDetection) == FaceDetection::Size);

} // namespace Quorvel::Data
