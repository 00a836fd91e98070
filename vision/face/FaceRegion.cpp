/*
 * Keeps the crop matrices of a face and its eyes. A face region either restarts at a detection or
 * glides after the landmarks, and both paths end in Rebuild, which keeps the matrices in step with
 * the filters. Eye regions hold no filter and follow the corners they are given.
 */
#include "vision/face/FaceRegion.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace Quorvel::Data {

namespace {
constexpr float kHalfPi = 1.5707964f;
}

BoundingBox FaceRegion::Padded(const BoundingBox& box) {
    const glm::vec2 e = box.Extent();
    // A box of 0.2 x 0.3 becomes a square of 0.45.
    const float s = 1.5f * std::max(e.x, e.y);
    return BoundingBox::CenterExtent(box.Center(), {s, s});
}

void FaceRegion::TryUpdateWithDetection(const FaceDetection& detection) {
    const BoundingBox box = Padded(BoundingBox(detection));
    const float angle = MathUtil::Angle(detection.nose - detection.mouth);
    if (BoundingBox::CalculateIOU(box, FilteredBox()) > 0.5f) return;
    // The filters restart at the new values with derivative 0, so the crop jumps there at once
    // instead of sliding across the image.
    angle_ = FloatFilter(angle_, angle - kHalfPi);
    box_ = Float4Filter(box_, box.AsFloat4());
    Rebuild();
}

void FaceRegion::Step(const BoundingBox& box, glm::vec2 up, float te) {
    const float angle = MathUtil::Angle(up);
    box_ = box_.Next(Padded(box).AsFloat4(), te);
    angle_ = angle_.Next(angle - kHalfPi, te);
    Rebuild();
}

void FaceRegion::Rebuild() {
    rotationMatrix_ = MathUtil::ZRotateAtCenter(angle_.Value());
    // The rotation acts on crop coordinates first, then the box places the result in the image.
    cropMatrix_ = FilteredBox().CropMatrix() * rotationMatrix_;
}

void EyeRegion::Update(glm::vec2 p0, glm::vec2 p1, const glm::mat4& rotation) {
    const glm::vec2 c = (p0 + p1) * 0.5f;
    const float h = 1.4f * glm::length(p1 - p0);
    cropMatrix_ = BoundingBox::CenterExtent(c, {h, h}).CropMatrix() * rotation;
    // Multiplied last, the flip acts first: the model sees a mirrored eye, and the same matrix
    // takes its points back unmirrored.
    if (flipped_) cropMatrix_ = cropMatrix_ * MathUtil::HorizontalFlip();
}

} // namespace Quorvel::Data
