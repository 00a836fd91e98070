/*
 * Switches a layer between two media files along with the time line and key positions that belong
 * to each. The constructor runs after the caller's change: the old side arrives as arguments and
 * the new side is read off the layer. Undo and redo hand one side to Install. Saved keys are
 * matched to live ones by position, so oriKeys must follow the order of GetAllKeyFrames(false,
 * true).
 */
#include "ops/OPReplaceMedia.h"

#include "engine/log/Log.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/Node.h"
#include "model/nodes/media/DataSpeedRamp.h"
#include "model/params/PKeyFrame.h"
#include "ops/OPSelectNode.h"
#include "project/FileManager.h"

namespace Quorvel::Ops {

OPReplaceMedia::OPReplaceMedia(NodePtr node, std::vector<std::shared_ptr<Data::PKeyFrame>> oriKeys,
                               std::shared_ptr<Data::DataTimeLine> oriTime, std::string oriPath, std::string newPath,
                               bool reload)
    : node_(std::move(node)), oriTime_(std::move(oriTime)), oriPath_(std::move(oriPath)), newPath_(std::move(newPath)),
      reload_(reload) {
    // A null key still takes an entry, so those after it keep their index.
    for (const auto& k : oriKeys) oriKeys_.push_back(k ? KeyState{k->X(), k->Y()} : KeyState{0, 0});
    if (node_) {
        newTime_ = node_->TimeLine ? node_->TimeLine->Clone() : nullptr;
        for (const auto& k : node_->GetAllKeyFrames(false, true)) newKeys_.push_back(KeyState{k->X(), k->Y()});
    }
}

// The file goes in first, so the saved time line and keys have the last word over anything the
// replacement does to them, and the ramp is rebuilt once all of them are in place. When the key
// counts differ, only the shared front part is written: five live keys and three saved ones leave
// the last two untouched.
void OPReplaceMedia::Install(const std::string& path, const Data::DataTimeLine& time,
                             const std::vector<KeyState>& keys) {
    Project::FileManager::Main().Replace(node_, path);
    if (node_->TimeLine) time.AssignTo(*node_->TimeLine);
    const auto live = node_->GetAllKeyFrames(false, true);
    for (size_t i = 0; i < live.size() && i < keys.size(); ++i) {
        live[i]->x_ = keys[i].x;
        live[i]->y_ = keys[i].y;
    }
    RebuildSpeedRamp();
}

// The ramp's cached media times belong to the old media.
void OPReplaceMedia::RebuildSpeedRamp() {
    if (auto ramp = node_ ? node_->GetProp<Data::DataSpeedRamp>() : nullptr) ramp->RebuildCache(false);
}

bool OPReplaceMedia::Update() {
    if (!node_) return true;
    if (reload_) {
        Project::FileManager::Main().Replace(node_, newPath_);
        RebuildSpeedRamp();
    } else {
        // Run directly instead of being queued, so the selection makes no history entry of its
        // own.
        OPSelectNode select(node_);
        select.Update();
    }
    return true;
}

bool OPReplaceMedia::UpdateUndo() {
    if (node_ && oriTime_) Install(oriPath_, *oriTime_, oriKeys_);
    return true;
}

bool OPReplaceMedia::UpdateRedo() {
    if (node_ && newTime_) Install(newPath_, *newTime_, newKeys_);
    return true;
}

} // namespace Quorvel::Ops
