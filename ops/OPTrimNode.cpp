/*
 * Flips the Trimed flag of a layer's time line between two snapshots, then selects a layer again,
 * as undo and redo also do.
 */
#include "ops/OPTrimNode.h"

#include "core/Context.h"
#include "model/nodes/Node.h"

namespace Quorvel::Ops {

OPTrimNode::OPTrimNode(NodePtr node) : node_(std::move(node)) {}

std::string OPTrimNode::Info() const { return node_ ? node_->Name : ""; }

// Keeps the layer that is current now, and falls back to the flipped one when there is none.
void OPTrimNode::Reselect() { SelectNow(Context && Context->Node ? Context->Node : node_, true); }

void OPTrimNode::Begin() {
    StopPlayback();
    if (!node_ || !node_->TimeLine) {
        Cancel();
        return;
    }
    WatchTime(node_);
    TakeBefore();
    node_->TimeLine->Trimed = !node_->TimeLine->Trimed;
    TakeAfter();
    Reselect();
}

void OPTrimNode::AfterUndo() { Reselect(); }
void OPTrimNode::AfterRedo() { Reselect(); }

} // namespace Quorvel::Ops
