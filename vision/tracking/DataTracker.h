#pragma once
// The base of the props that follow a region tracked through a video (the shape and inner masks):
// the recorded motions, the motion model and the tolerance of the tracker. Tracking runs belong to
// the tracking tools, which are not built yet; the record is kept, saved and applied here.
#include "engine/gpu/CommandBuffer.h"
#include "model/params/NData.h"

#include <glm/vec2.hpp>

#include <array>
#include <memory>
#include <vector>

namespace Quorvel::Shapes {
class ViewVectorGraphics;
}

namespace Quorvel::Data {

// One recorded motion: at Time (the layer's local seconds), the 2 x 3 affine map (row major) that
// moves a normalised canvas point of the previous motion onto this one.
class DataMotion : public Engine::Serial::Object {
    QV_SERIAL_CLASS(DataMotion)
    DataMotion() = default;
    DataMotion(float time, std::array<float, 6> matrix) : Time(time), Matrix(matrix.begin(), matrix.end()) {}
    float Time = 0;
    std::vector<float> Matrix; // six values; anything else reads as no motion
};

class DataTracking : public Engine::Serial::Object {
    QV_SERIAL_CLASS(DataTracking)
    DataTracking() = default;

    Logic::NodeBase* Node = nullptr; // not stored
    std::vector<std::shared_ptr<DataMotion>> Motion;
    glm::vec2 AssetSize{0.0f};
    glm::vec2 NormSize{0.0f};
    std::int32_t AssetRotation = 0;

    void Clear() { Motion.clear(); }
    // The owning layer's current time (0 without a layer).
    float Time() const;
    // The point moved by the motions recorded up to Time (unchanged when there are none).
    glm::vec2 ApplyTo(float x, float y) const;
    // The first two rows of the product of the inverses of the motions up to Time.
    std::array<float, 6> WarpParams() const;
};

enum class EMotionType : std::int32_t { Translation = 0, Euclidean = 1, Similarity = 2, SimilarityNoRot = 3 };

class DataTracker : public NData {
    QV_SERIAL_CLASS(DataTracker)
    DataTracker();
    explicit DataTracker(Logic::NodeBase* node);

    std::shared_ptr<DataTracking> TrackingData;
    EMotionType MotionType = EMotionType::Translation;
    float Tolerance = 0.5f;

    // The view that draws the prop's pen-tool region; none in the base.
    virtual Shapes::ViewVectorGraphics* GetVectorGraphics() const { return nullptr; }
    // "_do_motion_warp" 0 without motion; else 1 with the asset sizes, rotation and "_warp_params".
    void SetMotionWarpShader(Engine::CommandBuffer& cmd) const;
};

} // namespace Quorvel::Data
