#include "ops/OP.h"

#include "core/Context.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"

#include <algorithm>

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

namespace {
// A layer out of the project may still list children that an undo put back into it (a group
// made in the layer manager, undone away): those stay live and leave its lists first.
void LetGoOfLiveChildren(Logic::Node& node) {
    if (!node.ChildList) return;
    auto& list = *node.ChildList;
    list.erase(std::remove_if(list.begin(), list.end(), [](const OP::NodePtr& c) { return OP::InProject(c); }),
               list.end());
    for (const auto& c : list)
        if (c) LetGoOfLiveChildren(*c);
}
} // namespace

void OP::DestroyIfUnlinked(const std::vector<NodePtr>& nodes) {
    for (const auto& n : nodes)
        if (n && !InProject(n)) {
            LetGoOfLiveChildren(*n);
            n->Destroy();
        }
}

} // namespace Quorvel::Ops
