#include "ops/OPMoveTimeLine.h"

#include "model/nodes/Node.h"
#include "ops/EditorHooks.h"

namespace Quorvel::Ops {

OPMoveTimeLine::OPMoveTimeLine(NodePtr node, NodePtr parent, int oldIndex, int newIndex)
    : node_(std::move(node)), _parent(std::move(parent)), old_(oldIndex), new_(newIndex) {}

std::string OPMoveTimeLine::Info() const {
    return (node_ ? node_->Name : "") + " " + std::to_string(old_) + "->" + std::to_string(new_);
}

void OPMoveTimeLine::Begin() {
    const int count = _parent ? static_cast<int>(_parent->Children().size()) : 0;
    if (old_ == new_ || !_parent || old_ < 0 || new_ < 0 || old_ >= count || new_ >= count ||
        _parent->Children()[static_cast<size_t>(old_)] != node_) {
        Cancel();
        return;
    }
    WatchParent(_parent);
    TakeBefore();
    RemoveChild(_parent, node_);
    InsertChildAt(_parent, node_, new_);
    TakeAfter();
    EditorHooks::Get().SetBoxSiblingIndex(node_, count - new_);
}

void OPMoveTimeLine::AfterUndo() { EditorHooks::Get().RebuildNodeStrip(); }
void OPMoveTimeLine::AfterRedo() { EditorHooks::Get().RebuildNodeStrip(); }

} // namespace Quorvel::Ops
