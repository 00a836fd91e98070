#include "ops/OPSplitNode.h"

#include "model/nodes/Node.h"
#include "project/FileManager.h"

namespace Quorvel::Ops {

OPSplitNode::OPSplitNode(NodePtr node, float pos) : _node(std::move(node)), _pos(pos) {}

std::string OPSplitNode::Info() const { return _node ? _node->Name + "@" + std::to_string(_pos) : ""; }

NodePtr OPSplitNode::Cut(const NodePtr& node, float pos) {
    if (!node || !node->Parent || !(pos > 0.0f && pos < 1.0f)) return nullptr;
    auto copy = Project::FileManager::CopyNode(*node, true);
    if (!copy) return nullptr;
    copy->Color = copy->GetNewColor();
    node->BeginTrim();
    node->TrimRight(1.0f - pos);
    node->EndTrim();
    copy->BeginTrim();
    copy->TrimLeft(pos);
    copy->EndTrim();
    InsertChildAt(node->Parent->shared_from_this(), copy, node->Index());
    return copy;
}

void OPSplitNode::Begin() {
    if (!BeginOnLayer(_node)) return;
    _copy = Cut(_node, _pos);
    if (!_copy) {
        Cancel();
        return;
    }
    Own(_copy);
    WatchTime(_copy);
    TakeAfter();
}

} // namespace Quorvel::Ops
