/*
 * Moves a child layer to another index under the same parent, then brings the box strip in line.
 * Begin does the move and sets one box's index, while undo and redo rebuild the whole strip.
 */
#include "ops/OPMoveTimeLine.h"

#include "model/nodes/Node.h"
#include "ops/EditorHooks.h"

namespace Quorvel::Ops {

OPMoveTimeLine::OPMoveTimeLine(NodePtr node, NodePtr parent, int oldIndex, int newIndex)
    : node_(std::move(node)), parent_(std::move(parent)), old_(oldIndex), new_(newIndex) {}

std::string OPMoveTimeLine::Info() const {
    return (node_ ? node_->Name : "") + " " + std::to_string(old_) + "->" + std::to_string(new_);
}

void OPMoveTimeLine::Begin() {
    const int count = parent_ ? static_cast<int>(parent_->Children().size()) : 0;
    // The child must still stand at the old index; if the list changed while this operation was
    // queued, it cancels.
    if (old_ == new_ || !parent_ || old_ < 0 || new_ < 0 || old_ >= count || new_ >= count ||
        parent_->Children()[static_cast<size_t>(old_)] != node_) {
        Cancel();
        return;
    }
    WatchParent(parent_);
    TakeBefore();
    RemoveChild(parent_, node_);
    InsertChildAt(parent_, node_, new_);
    TakeAfter();
    // Box indexes run opposite to child indexes: with 3 children, new index 2 gives 1 and index 0
    // gives 3.
    EditorHooks::Get().SetBoxSiblingIndex(node_, count - new_);
}

void OPMoveTimeLine::AfterUndo() { EditorHooks::Get().RebuildNodeStrip(); }
void OPMoveTimeLine::AfterRedo() { EditorHooks::Get().RebuildNodeStrip(); }

} // namespace Quorvel::Ops
