/*
 * Swaps the tracking record of a prop, and optionally a position value, between a before and an
 * after state. The constructor captures the old state, Update sets the new one, and undo and redo
 * both go through Apply with the matching pair. Each path ends in Refresh, which clears cached
 * frames before it redraws the layer and resets the panels.
 */
#include "ops/OPApplyTrack.h"

#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/playback/Playback.h"
#include "model/tracking/DataTracking.h"
#include "model/tracking/ITrackingHolder.h"
#include "ops/EditorHooks.h"

namespace Quorvel::Ops {

namespace {
Data::ITrackingHolder* HolderOf(const std::shared_ptr<Data::NData>& prop) {
    return dynamic_cast<Data::ITrackingHolder*>(prop.get());
}
} // namespace

OPApplyTrack::OPApplyTrack(std::shared_ptr<Data::NData> prop, std::shared_ptr<Data::DataTracking> record,
                           std::shared_ptr<Data::PVector2> position, glm::vec2 at)
    : prop_(std::move(prop)), after_(std::move(record)), position_(std::move(position)), at_(at) {
    // A prop that cannot hold a record, or a missing record, cancels the operation here, so the
    // manager drops it without calling Update.
    auto* holder = HolderOf(prop_);
    if (!holder || !after_) {
        Cancel();
        return;
    }
    before_ = holder->GetTrackingRecord();
    if (position_) positionBefore_ = position_->Clone();
}

std::string OPApplyTrack::Info() const { return prop_ ? prop_->GetTypeInfo().ShortName() : ""; }

void OPApplyTrack::Apply(const std::shared_ptr<Data::DataTracking>& record,
                         const std::shared_ptr<Data::BaseParam>& position) {
    if (auto* holder = HolderOf(prop_)) holder->SetTrackingRecord(record);
    if (position_ && position) {
        // The stored clone is copied into the live parameter instead of replacing it, so pointers
        // to position_ stay valid. Listeners are then called by hand to hear of the new value.
        position->AssignTo(*position_);
        for (const auto& cb : position_->OnValueChanged)
            if (cb && *cb) (*cb)(position_->Name, Data::EDataChange::Set);
    }
    Refresh();
}

void OPApplyTrack::Refresh() {
    auto& hooks = EditorHooks::Get();
    Logic::Playback::ClearFrameCache();
    if (auto* node = prop_ ? prop_->Layer() : nullptr) node->Draw(-1, true);
    hooks.ResetUI(OpenProject::Current().Context, true);
}

bool OPApplyTrack::Update() {
    if (auto* holder = HolderOf(prop_)) holder->SetTrackingRecord(after_);
    if (position_) {
        position_->Set(at_, true);
        // Cloned after Set, so that redo restores the whole resulting parameter and not just at_.
        positionAfter_ = position_->Clone();
    }
    Refresh();
    return true;
}

bool OPApplyTrack::UpdateUndo() {
    Apply(before_, positionBefore_);
    return true;
}

bool OPApplyTrack::UpdateRedo() {
    Apply(after_, positionAfter_);
    return true;
}

} // namespace Quorvel::Ops
