/*
 * Divides a layer by copying it and trimming both at the same point. Cut does the tree work alone
 * and is shared with OPSceneSplit, so its callers call Own and WatchTime on the copy and take the
 * after state themselves.
 */
#include "ops/OPSplitNode.h"

#include "model/nodes/Node.h"
#include "project/FileManager.h"

namespace Quorvel::Ops {

OPSplitNode::OPSplitNode(NodePtr node, float pos) : node_(std::move(node)), pos_(pos) {}

std::string OPSplitNode::Info() const { return node_ ? node_->Name + "@" + std::to_string(pos_) : ""; }

NodePtr OPSplitNode::Cut(const NodePtr& node, float pos) {
    // Both ends are excluded, and the negated form also turns away NaN.
    if (!node || !node->Parent || !(pos > 0.0f && pos < 1.0f)) return nullptr;
    // Copied before any trimming, so pos means the same point in both: at 0.25 the layer loses its
    // last 0.75 and the copy its first 0.25.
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
    if (!BeginOnLayer(node_)) return;
    copy_ = Cut(node_, pos_);
    if (!copy_) {
        Cancel();
        return;
    }
    Own(copy_);
    WatchTime(copy_);
    TakeAfter();
}

} // namespace Quorvel::Ops
