#pragma once
// The trackers that keep a stable, rotated crop around a face and around each eye from run to
// run of the face pipeline.
#include "vision/face/BoundingBox.h"
#include "vision/face/FaceDetection.h"
#include "vision/face/OneEuroFilter.h"

namespace Quorvel::Data {

class FaceRegion {
public:
    // Takes a detection unless it overlaps the tracked box by more than half.
    void TryUpdateWithDetection(const FaceDetection& detection);
    // Follows the landmarks' box and up vector (from the upper lip to between the eyes).
    void Step(const BoundingBox& box, glm::vec2 up, float te);
    glm::vec4 Transform(const glm::vec4& p) const { return cropMatrix_ * p; }
    const glm::mat4& RotationMatrix() const { return rotationMatrix_; }
    const glm::mat4& CropMatrix() const { return cropMatrix_; }
    BoundingBox FilteredBox() const { return BoundingBox(box_.Value()); }
    // The padded box: same centre, a square of 1.5 times the longer side.
    static BoundingBox Padded(const BoundingBox& box);

private:
    void Rebuild();
    glm::mat4 rotationMatrix_{0.0f}, cropMatrix_{0.0f};
    Float4Filter box_{2.0f, 1.5f};
    FloatFilter angle_{1.3f, 1.5f};
};

class EyeRegion {
public:
    explicit EyeRegion(bool flipped) : flipped_(flipped) {}
    // p0, p1: the eye's corners in image coordinates; rotation: the face's RotationMatrix.
    void Update(glm::vec2 p0, glm::vec2 p1, const glm::mat4& rotation);
    const glm::mat4& CropMatrix() const { return cropMatrix_; }

private:
    bool flipped_;
    glm::mat4 cropMatrix_{0.0f};
};

} // namespace Quorvel::Data
