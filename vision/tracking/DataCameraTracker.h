#pragma once
// The camera-tracker prop of a video layer: the settings of the camera solve, an optional masking
// shape left out of the solve, and the solve's result.
#include <memory>
#include <string>

#include "engine/gpu/CommandBuffer.h"
#include "model/params/NData.h"
#include "vision/tracking/SfmData.h"
#include "vision/tracking/TrackerServices.h"

namespace Quorvel::Data {

class DataCameraTracker : public NData {
    QV_SERIAL_CLASS(DataCameraTracker)
public:
    DataCameraTracker() = default;
    explicit DataCameraTracker(Logic::NodeBase* node);

    std::shared_ptr<Data::SfmData> SfmData; // none before a successful solve

    bool EnableMasking() const;
    // The masking shape is shown over the layer: no solve yet, masking on, a video layer with its
    // decoder, the tool's path editor shown, a closed path, no export.
    bool RenderMasking() const;
    // The masking shape as a mask in the video frame's pixel space ("_temp_camera_tracker_mask" at
    // the render size) bound as "_camera_tracker_mask"; returns the target's name for the caller to
    // release.
    std::string SetMaskShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd);
    // Records the masking shape at a layer time into `mask`, laid out like the video's decoded
    // frames (turned by `rotation`): opaque white where the solve leaves the footage out.
    void RenderMask(const Engine::RenderTargetIdentifier& mask, float time, int rotation) const;

    ETransformSpace TransformSpace() const override { return ETransformSpace::Local; }
    std::string GetEditor() const override { return "Prefab/UI/PropEditor/CameraTracker"; }
    void OnFixRef(Logic::NodeBase* node) override;
    // A view is made when the prop is added (or has none) and destroyed when it is removed.
    void OnAddedOrRemoved(bool added) override;
    Shapes::ViewVectorGraphics* GetVectorGraphics() const { return view_ ? view_->View() : nullptr; }

private:
    void NewView();
    std::unique_ptr<TrackerRegionView> view_; // draws "_masking/_shape_path"; not stored
};

// Lets the media passes show a camera tracker's masking shape over its layer.
void InstallCameraTrackerMaskBinder();

} // namespace Quorvel::Data
