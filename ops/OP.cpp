#include "ops/OP.h"

#include "core/Context.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"

namespace Quorvel::Ops {

OP::OP()
    : Context(OpenProject::Current().Context ? OpenProject::Current().Context->Clone()
                                             : std::make_shared<Quorvel::Context>()) {}

const std::shared_ptr<Quorvel::Context>& OP::RefreshContext(EOPMode mode) const {
    return mode == EOPMode::Undo || !after_ ? Context : after_;
}

void OP::KeepContextAfter() {
    if (const auto& live = OpenProject::Current().Context) after_ = live->Clone();
}

bool OP::InProject(const NodePtr& node) {
    const auto& root = OpenProject::Current().Root;
    return node && root && (root == node || root->ContainsChild(node.get()));
}

void OP::DestroyIfUnlinked(const std::vector<NodePtr>& nodes) {
    for (const auto& n : nodes)
        if (n && !InProject(n)) n->Destroy();
}

} // namespace Quorvel::Ops
