/*
 * Takes a layer out of its parent while the operation holds on to it, then moves the selection to
 * a sibling or, if none is left, to the parent.
 */
#include "ops/OPDeleteNode.h"

#include "model/nodes/NodeGroup.h"
#include "ops/EditorHooks.h"

namespace Quorvel::Ops {

OPDeleteNode::OPDeleteNode(NodePtr node, bool autoSelect, bool autoSelectUndo)
    : node_(std::move(node)), autoSelect_(autoSelect), autoSelectUndo_(autoSelectUndo) {}

std::string OPDeleteNode::Info() const { return node_ ? node_->Name : ""; }

void OPDeleteNode::Begin() {
    // The confirmation hook comes last, so it is called only when the layer can be deleted at all.
    if (!node_ || !node_->Parent || node_->Type == Logic::ENode::Root || !EditorHooks::Get().ConfirmDeleteNode(node_)) {
        Cancel();
        return;
    }
    parent_ = node_->Parent->shared_from_this();
    // Read before the removal, since SelectNeighbour needs the old position.
    index_ = node_->Index();
    WatchParent(parent_);
    TakeBefore();
    Own(node_);
    RemoveChild(parent_, node_);
    TakeAfter();
    if (autoSelect_) SelectNeighbour();
}

void OPDeleteNode::SelectNeighbour() {
    const auto& siblings = parent_->Children();
    NodePtr next;
    if (!siblings.empty())
        next = siblings[std::min<size_t>(static_cast<size_t>(std::max(index_ - 1, 0)), siblings.size() - 1)];
    SelectNow(next ? next : parent_, false);
}

void OPDeleteNode::AfterUndo() {
    if (autoSelectUndo_) SelectNow(node_, true);
}

void OPDeleteNode::AfterRedo() {
    if (autoSelect_) SelectNeighbour();
}

} // namespace Quorvel::Ops
