/*
 * Switches a tracker prop from one motion model to another as an undoable step. Doing, undoing and
 * redoing all go through Apply, which writes a model and refreshes what shows it.
 */
#include "vision/tracking/OPSetMotionType.h"

#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/playback/Playback.h"
#include "ops/EditorHooks.h"
#include "vision/tracking/DataTracker.h"

namespace Quorvel::Ops {

// The old type is read here, so the operation must be built before the prop changes.
OPSetMotionType::OPSetMotionType(std::shared_ptr<Data::DataTracker> prop, Data::EMotionType type)
    : prop_(std::move(prop)), before_(prop_ ? prop_->MotionType : type), after_(type) {}

void OPSetMotionType::Apply(Data::EMotionType type) {
    if (!prop_) return;
    prop_->MotionType = type;
    auto& hooks = Ops::EditorHooks::Get();
    Logic::Playback::ClearFrameCache();
    if (auto* node = prop_->Layer()) node->Draw(-1, true);
    if (hooks.ResetUI) hooks.ResetUI(OpenProject::Current().Context, false);
}

bool OPSetMotionType::Update() {
    Apply(after_);
    return true;
}

bool OPSetMotionType::UpdateUndo() {
    Apply(before_);
    return true;
}

bool OPSetMotionType::UpdateRedo() {
    Apply(after_);
    return true;
}

} // namespace Quorvel::Ops
