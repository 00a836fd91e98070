/*
 * Swaps the solve records held by a tracker prop and a 3D settings prop. Snapshots are taken at
 * construction and again through SaveModified; the first Update only refreshes, because the caller
 * has already made the change.
 */
#include "vision/tracking/OPSfmAssign.h"

#include "model/OpenProject.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/Node.h"
#include "model/playback/Playback.h"
#include "ops/EditorHooks.h"
#include "vision/tracking/DataCameraTracker.h"

namespace Quorvel::Ops {

OPSfmAssign::OPSfmAssign(std::shared_ptr<Data::DataCameraTracker> tracker,
                         std::shared_ptr<Data::Data3DSettings> settings)
    : tracker_(std::move(tracker)), settings_(std::move(settings)), before_(Current()), after_(before_) {}

OPSfmAssign::Side OPSfmAssign::Current() const {
    return {tracker_ ? tracker_->SfmData : nullptr, settings_ ? settings_->SfmData : nullptr};
}

// A null record in a snapshot is written as well, so undoing a first solve empties the holder
// again.
void OPSfmAssign::Apply(const Side& side) {
    if (tracker_) tracker_->SfmData = side.tracker;
    if (settings_) settings_->SfmData = side.settings;
    Refresh();
}

void OPSfmAssign::Refresh() {
    auto& hooks = EditorHooks::Get();
    Logic::Playback::ClearFrameCache();
    // The casts give both pointers one element type for the list.
    for (Data::NData* prop : {static_cast<Data::NData*>(tracker_.get()), static_cast<Data::NData*>(settings_.get())})
        if (auto* node = prop ? prop->Layer() : nullptr) node->Draw(-1, true);
    hooks.ResetUI(OpenProject::Current().Context, false);
}

bool OPSfmAssign::Update() {
    Refresh();
    return true;
}

bool OPSfmAssign::UpdateUndo() {
    Apply(before_);
    return true;
}

bool OPSfmAssign::UpdateRedo() {
    Apply(after_);
    return true;
}

} // namespace Quorvel::Ops
