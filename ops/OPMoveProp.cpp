/*
 * Moves one prop to another place in its layer's list and selects the layer. All the work happens
 * in Begin, where the swaps sit between TakeBefore and TakeAfter; undo and redo only select the
 * layer again.
 */
#include "ops/OPMoveProp.h"

#include "core/Context.h"
#include "engine/log/Log.h"
#include "engine/serial/Serializer.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/params/NData.h"
#include "model/params/PKeyFrame.h"
#include "ops/EditorHooks.h"
#include "project/FileManager.h"
#include "project/ProjectFiles.h"
#include "project/VersionPatcher.h"

#include <algorithm>
#include <filesystem>

namespace Quorvel::Ops {

OPMoveProp::OPMoveProp(NodePtr node, int oldIndex, int newIndex)
    : node_(std::move(node)), old_(oldIndex), new_(newIndex) {}

std::string OPMoveProp::Info() const { return std::to_string(old_) + "->" + std::to_string(new_); }

void OPMoveProp::Begin() {
    // A missing node or prop list counts as 0, so the range test below cancels before anything is
    // dereferenced.
    const int count = node_ && node_->Props ? static_cast<int>(node_->Props->size()) : 0;
    if (old_ == new_ || old_ < 0 || new_ < 0 || old_ >= count || new_ >= count) {
        Cancel();
        return;
    }
    WatchProps(node_);
    TakeBefore();
    auto& props = *node_->Props;
    const int step = new_ > old_ ? 1 : -1;
    // Neighbour swaps keep the other props in order: moving 0 to 2 turns A,B,C into B,A,C, then
    // B,C,A.
    for (int i = old_; i != new_; i += step)
        std::swap(props[static_cast<size_t>(i)], props[static_cast<size_t>(i + step)]);
    node_->SelectedPropId = new_;
    TakeAfter();
    SelectNow(node_, false);
}

} // namespace Quorvel::Ops
