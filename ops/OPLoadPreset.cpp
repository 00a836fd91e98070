/*
 * Swaps a ready-made prop into one slot of a layer's list and refreshes the panels and cached
 * frames. Begin does the swap, and the same Refresh follows an undo or a redo.
 */
#include "ops/OPLoadPreset.h"

#include "core/Context.h"
#include "engine/log/Log.h"
#include "engine/serial/Serializer.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/params/NData.h"
#include "model/params/PKeyFrame.h"
#include "model/playback/Playback.h"
#include "ops/EditorHooks.h"
#include "project/FileManager.h"
#include "project/ProjectFiles.h"
#include "project/VersionPatcher.h"

#include <algorithm>
#include <filesystem>

namespace Quorvel::Ops {

OPLoadPreset::OPLoadPreset(NodePtr node, int index, PropPtr oldProp, PropPtr newProp)
    : node_(std::move(node)), index_(index), old_(std::move(oldProp)), newProp_(std::move(newProp)) {}

void OPLoadPreset::Refresh() {
    auto& hooks = EditorHooks::Get();
    hooks.ResetUI(Context, false);
    Logic::Playback::ClearFrameCache();
}

void OPLoadPreset::Begin() {
    // A missing layer or list counts as zero props, so each index then fails the range check and
    // the operation cancels.
    const int count = node_ && node_->Props ? static_cast<int>(node_->Props->size()) : 0;
    if (!newProp_ || index_ < 0 || index_ >= count) {
        Cancel();
        return;
    }
    WatchProps(node_);
    TakeBefore();
    auto& slot = (*node_->Props)[static_cast<size_t>(index_)];
    // The outgoing prop is told while it is still in the slot. The new one gets its layer pointer
    // before it is told that it was added.
    if (slot) slot->OnAddedOrRemoved(false);
    slot = newProp_;
    newProp_->Node = node_.get();
    newProp_->OnAddedOrRemoved(true);
    TakeAfter();
    Refresh();
}

} // namespace Quorvel::Ops
