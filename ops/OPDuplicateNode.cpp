#include "ops/OPDuplicateNode.h"

#include "model/nodes/Node.h"
#include "project/FileManager.h"

namespace Quorvel::Ops {

OPDuplicateNode::OPDuplicateNode(NodePtr node) : node_(std::move(node)) {}

std::string OPDuplicateNode::Info() const { return node_ ? node_->Name : ""; }

void OPDuplicateNode::Begin() {
    if (!node_ || !node_->Parent) {
        Cancel();
        return;
    }
    auto parent = node_->Parent->shared_from_this();
    WatchParent(parent);
    TakeBefore();
    copy_ = Project::FileManager::CopyNode(*node_, true);
    if (!copy_) {
        Cancel();
        return;
    }
    Own(copy_);
    // Right above the layer it copies: drawn over it, and next to it in the strip.
    InsertChildAt(parent, copy_, node_->Index() + 1);
    TakeAfter();
}

} // namespace Quorvel::Ops
