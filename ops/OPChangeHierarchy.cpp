#include "ops/OPChangeHierarchy.h"

#include "model/nodes/Node.h"
#include "model/nodes/NodeTree.h"
#include "model/playback/PlaybackServices.h"
#include "ops/EditorHooks.h"

#include <algorithm>
#include <mutex>

namespace Quorvel::Ops {

OPChangeHierarchy::OPChangeHierarchy(NodePtr node, NodePtr oriParent, NodePtr newParent)
    : node_(std::move(node)), oriParent_(std::move(oriParent)), newParent_(std::move(newParent)) {}

std::string OPChangeHierarchy::Info() const {
    return (node_ ? node_->Name : "") + " -> " + (newParent_ ? newParent_->Name : "");
}

void OPChangeHierarchy::Begin() {
    // A layer cannot move into itself or its own descendants.
    if (!node_ || !oriParent_ || !newParent_ || newParent_ == node_ || node_->ContainsChild(newParent_.get())) {
        Cancel();
        return;
    }
    WatchParent(oriParent_);
    WatchParent(newParent_);
    // Clip positions are world times; key times are fractions of the layer's own span, which a
    // move does not change, so the absolute times stay as they are.
    WatchTime(node_);
    TakeBefore();
    if (oriParent_ != newParent_) {
        RemoveChild(oriParent_, node_);
        newParent_->AddChild(node_);
    }
    {
        std::lock_guard lock(Logic::NodeTree::Lock());
        for (const auto& parent : {oriParent_, newParent_})
            if (parent->ChildList)
                std::stable_sort(parent->ChildList->begin(), parent->ChildList->end(),
                                 [](const NodePtr& a, const NodePtr& b) { return a->UIIndex > b->UIIndex; });
    }
    TakeAfter();
    auto& hooks = EditorHooks::Get();
    hooks.RefreshSubIcon(oriParent_);
    hooks.RefreshSubIcon(newParent_);
    hooks.ActivateBoundViewer(newParent_);
    Logic::PlaybackServices::Get().RefreshTool(-1.0f);
}

void OPChangeHierarchy::Rebuild() {
    auto& hooks = EditorHooks::Get();
    hooks.ReorderBoxes(oriParent_);
    hooks.ReorderBoxes(newParent_);
    SelectNow(node_, true);
}

} // namespace Quorvel::Ops
