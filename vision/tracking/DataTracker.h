#pragma once
// The base of the props that follow a region tracked through their video layer (motion
// trackers, shape and inner masks, strokes): the record, the motion model and the tolerance of
// the tracker, the region as a mask in tracking pixels and the warp globals of the record.
#include "engine/gpu/CommandBuffer.h"
#include "model/params/NData.h"
#include "vision/tracking/DataMotion.h"
#include "vision/tracking/DataTracking.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvel::Shapes {
class ViewVectorGraphics;
}

namespace Quorvel::Data {

class DataTracker : public NData {
    QV_SERIAL_CLASS(DataTracker)
    DataTracker();
    explicit DataTracker(Logic::NodeBase* node);

    std::shared_ptr<DataTracking> TrackingData;
    EMotionType MotionType = EMotionType::Translation;
    float Tolerance = 0.5f;

    // Links the record to the layer (and brings records of the earlier format up to date).
    void OnFixRef(Logic::NodeBase* node) override;
    // The view that draws the prop's pen-tool region; none in the base.
    virtual Shapes::ViewVectorGraphics* GetVectorGraphics() const { return nullptr; }
    // The start centre and where each recorded motion carried it (count + 1 points).
    std::vector<glm::vec2> GetPath() const;
    // "_do_motion_warp" 0 without motion; else 1 with the asset sizes, rotation and "_warp_params".
    void SetMotionWarpShader(Engine::CommandBuffer& cmd) const;
    // The globals of the shape pass for the tracked region (opaque white, carried by the record),
    // with the rectangle or ellipse globals of its type.
    void SetTrackShader(Engine::CommandBuffer& cmd) const;
    void SetRectangleTrackShader(Engine::CommandBuffer& cmd) const;
    void SetEllipseTrackShader(Engine::CommandBuffer& cmd) const;
    // The tracked region at the record's evaluation time as an RGBA mask of w x h tracking pixels
    // (opaque white inside), for an ellipse or rectangle region ("_shape_type" 0 or 1 with
    // "_shape_center", "_shape_size", "_shape_rotation") on a canvas of the given aspect ratio
    // (width / height). False when the prop has no such region.
    bool TrackMask(int w, int h, float aspect, std::vector<std::uint8_t>& rgba) const;
};

} // namespace Quorvel::Data
