#include "ops/OPDeleteNode.h"

#include "model/nodes/NodeGroup.h"
#include "ops/EditorHooks.h"

namespace Quorvel::Ops {

OPDeleteNode::OPDeleteNode(NodePtr node, bool autoSelect, bool autoSelectUndo)
    : _node(std::move(node)), _autoSelect(autoSelect), _autoSelectUndo(autoSelectUndo) {}

std::string OPDeleteNode::Info() const { return _node ? _node->Name : ""; }

void OPDeleteNode::Begin() {
    if (!_node || !_node->Parent || _node->Type == Logic::ENode::Root || !EditorHooks::Get().ConfirmDeleteNode(_node)) {
        Cancel();
        return;
    }
    _parent = _node->Parent->shared_from_this();
    _index = _node->Index();
    WatchParent(_parent);
    TakeBefore();
    Own(_node);
    RemoveChild(_parent, _node);
    TakeAfter();
    if (_autoSelect) SelectNeighbour();
}

void OPDeleteNode::SelectNeighbour() {
    const auto& siblings = _parent->Children();
    NodePtr next;
    if (!siblings.empty()) next = siblings[std::min<size_t>(static_cast<size_t>(std::max(_index - 1, 0)), siblings.size() - 1)];
    SelectNow(next ? next : _parent, false);
}

void OPDeleteNode::AfterUndo() {
    if (_autoSelectUndo) SelectNow(_node, true);
}

void OPDeleteNode::AfterRedo() {
    if (_autoSelect) SelectNeighbour();
}

} // namespace Quorvel::Ops
