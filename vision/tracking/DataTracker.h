#pragma once
// The base of the props that follow a region tracked through their video layer (motion
// trackers, shape and inner masks, strokes): the record, the motion model and the tolerance of
// the tracker, the region as a mask in tracking pixels and the warp globals of the record.
#include "engine/gpu/CommandBuffer.h"
#include "model/params/NData.h"
#include "model/tracking/DataMotion.h"
#include "model/tracking/DataTracking.h"
#include "model/tracking/ITrackingHolder.h"

#include <memory>
#include <vector>

namespace Quorvel::Shapes {
class ViewVectorGraphics;
}

namespace Quorvel::Data {

class DataTracker : public NData, public ITrackingHolder {
    QV_SERIAL_CLASS(DataTracker)
    DataTracker();
    explicit DataTracker(Logic::NodeBase* node);

    std::shared_ptr<DataTracking> TrackingData;
    EMotionType MotionType = EMotionType::Translation;
    float Tolerance = 0.5f;

    std::shared_ptr<DataTracking> GetTrackingRecord() const override { return TrackingData; }
    void SetTrackingRecord(std::shared_ptr<DataTracking> record) override { TrackingData = std::move(record); }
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
    // Records, on the shared command buffer, the tracked region at the record's evaluation time as
    // a mask in tracking pixels (laid out like a decoded frame, opaque white inside on transparent
    // black): the region drawn on the canvas at render size (the shape pass, or the pen-tool view),
    // then resampled into the frame's pixel space.
    void RenderMask(const Engine::RenderTargetIdentifier& rt) const;

private:
    // "_shape_trans_mat": the inverse of the layer's world matrix now for props in canvas space.
    glm::mat4 ShapeSpace() const;
};

} // namespace Quorvel::Data
