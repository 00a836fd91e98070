/*
 * Holds the camera tracker's parameters and draws its masking shape into a texture for the layer's
 * shader. The installed binder asks RenderMasking whether the shape is to be shown, then
 * SetMaskShader makes the target, has RenderMask draw into it and binds it. Parameters are looked
 * up by path strings such as "_masking/_invert", so names declared in the constructor must match
 * those used further down.
 */
#include "vision/tracking/DataCameraTracker.h"

#include "model/params/PBool.h"
#include "model/params/PPath.h"
#include "model/params/ParamTable.h"
#include "core/Config.h"
#include "engine/log/Log.h"
#include "model/nodes/NodeServices.h"
#include "media/QVAssetVideo.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"
#include "render/passes/RCTexSource/RCTexSource.h"
#include "vision/preview/FramePreview.h"
#include "vision/tracking/RegionMask.h"

namespace Quorvel::Data {

// The region view is not a registered field; OnFixRef builds it anew.
QV_SERIAL_REGISTER(DataCameraTracker, "Quorvel.Data.DataCameraTracker", NData) {
    b.Field("SfmData", &DataCameraTracker::SfmData);
}

DataCameraTracker::DataCameraTracker(Logic::NodeBase* node) : NData(node) {
    ParamTable t(*this);
    t.Float("_focal_length", 1.0f, 0.1f, 4.0f).Clamp().Influence();
    auto masking = t.SwitchedList("_masking");
    masking.Add(std::make_shared<PPath>("_shape_path", this));
    masking.Choice("_vector_fill_type", 0, {"_Fill", "_Stroke"}).Hidden();
    masking.Switch("_invert");
    auto advanced = t.List("_advance_settings");
    advanced.Float("_contiguous_overlap_count", 5.0f, 0.0f, 15.0f).Clamp().SnapToInt().Influence();
    advanced.Float("_match_dist", 0.5f, 0.1f, 1.0f).Clamp().Influence();
    // Comes last, once both parameters whose paths are handed to the view have been declared.
    NewView();
}

void DataCameraTracker::NewView() {
    // Resetting first destroys the old view before the new one is made; a plain assignment would
    // have both alive for a moment.
    view_.reset();
    view_ = TrackerServices::Get().NewRegionView(*this, "_masking/_shape_path", "_masking/_vector_fill_type");
}

void DataCameraTracker::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    NewView();
}

void DataCameraTracker::OnAddedOrRemoved(bool added) {
    if (added || !view_) NewView();
    else view_.reset();
}

bool DataCameraTracker::RenderMasking() const {
    auto* video = dynamic_cast<Logic::NodeMediaVideo*>(Node);
    auto path = Get<PPath>("_masking/_shape_path");
    const bool closed = path && path->Closed && path->Closed->Boolean();
    const auto& edited = TrackerServices::Get().MaskingEdited;
    // Both services are optional callbacks, tested before the call. Without MaskingEdited the
    // shape is not shown; without IsExporting the editor counts as not exporting.
    return !SfmData && EnableMasking() && video && video->AssetVideo && closed && edited && edited() &&
           !(Logic::NodeServices::Get().IsExporting && Logic::NodeServices::Get().IsExporting());
}

std::string DataCameraTracker::SetMaskShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer& cmd) {
    const std::string name = "_temp_camera_tracker_mask";
    Renderer::RenderManager::GetTempRT(name, -1, -1, Engine::FilterMode::Bilinear);
    auto* video = dynamic_cast<Logic::NodeMediaVideo*>(Node);
    if (!video) {
        Engine::Log::Error("camera tracker should only use on video layer.");
        // The target already exists here, so its name is returned for release even though nothing
        // was drawn or bound.
        return name;
    }
    RenderMask(name, video->GetCurTime(), video->AssetVideo ? video->AssetVideo->Rotation : 0);
    cmd.SetGlobalTexture("_camera_tracker_mask", name);
    return name;
}

void DataCameraTracker::RenderMask(const Engine::RenderTargetIdentifier& mask, float time, int rotation) const {
    auto* layer = Layer();
    // Without a layer the size falls back to 1 x 1.
    const glm::vec2 size = layer ? Logic::FramePreview::NormalizedSize(*layer) : glm::vec2(1.0f);
    RenderRegionMask(mask, rotation, size, [this, time](Engine::CommandBuffer& cmd, int w, int h) {
        // Identity, because this prop works in the layer's local space and needs no conversion
        // from the canvas.
        cmd.SetGlobalMatrix("_shape_trans_mat", glm::mat4(1.0f));
        auto invert = Get<PBool>("_masking/_invert");
        if (view_) view_->RenderForCameraTracking("Temp", time, w, h, invert && invert->Boolean());
    });
}

void InstallCameraTrackerMaskBinder() {
    Renderer::RCTexSource::SetCameraTrackerMaskBinder(
        [](Logic::Node& node, const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
            auto prop = node.GetProp<DataCameraTracker>();
            // An empty name means that no target was created; in that case neither the flag nor
            // the texture is set.
            if (!prop || prop->Hided || !prop->RenderMasking()) return std::string();
            cmd.SetGlobalInt("_has_camera_tracker_mask", 1);
            return prop->SetMaskShader(source, cmd);
        });
}

bool DataCameraTracker::EnableMasking() const {
    auto on = Get<PBool>("_masking/_enable");
    // A missing switch counts as off.
    return on && on->Boolean();
}

} // namespace Quorvel::Data
