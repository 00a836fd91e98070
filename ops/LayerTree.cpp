#include "ops/LayerTree.h"

#include "engine/base/Check.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeTree.h"

#include <mutex>

namespace Quorvel::Ops {

LayerTree LayerTree::Of(const NodePtr& root) {
    LayerTree t;
    if (!root) return t;
    std::vector<NodePtr> all;
    root->GetAllChildren(all);
    all.push_back(root);
    for (const auto& n : all) t.nodes[n] = Entry{n->Children(), n->Hided, n->Name};
    return t;
}

void LayerTree::To(const NodePtr&) const {
    QV_ASSERT_MAIN_THREAD();
    std::lock_guard lock(Logic::NodeTree::Lock());
    for (const auto& [node, e] : nodes) {
        if (!node->ChildList) node->ChildList.emplace();
        *node->ChildList = e.children;
        for (const auto& c : e.children)
            if (c) c->Parent = node.get();
        node->Hided = e.hided;
        node->Name = e.name;
    }
}

std::vector<LayerTree::NodePtr> LayerTree::AllNodes() const {
    std::vector<NodePtr> out;
    for (const auto& [n, e] : nodes) out.push_back(n);
    return out;
}

} // namespace Quorvel::Ops
