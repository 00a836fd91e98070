#pragma once
// A mirror of one layer and its subtree for the layer manager: the children top layer first (the
// reverse of the child list). Items reference layers and never own them; several mirrors of one
// tree may live at once (the working one, the opening one, the undo snapshots).
#include "ops/LayerTree.h"

#include <functional>
#include <memory>
#include <vector>

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class DataItem {
public:
    using NodePtr = std::shared_ptr<Logic::Node>;
    using ItemPtr = std::shared_ptr<DataItem>;

    DataItem* Parent = nullptr;
    NodePtr Node;
    std::vector<ItemPtr> Children;

    explicit DataItem(NodePtr n) : Node(std::move(n)) {}

    static ItemPtr From(const NodePtr& node);
    // New items for the same layers with the same nesting and order.
    ItemPtr Clone() const;
    // The first item below this one (not itself) that mirrors `node`.
    DataItem* Find(const Logic::Node* node);
    // Every item below, descendants before their parent, that `filter` accepts (all without one).
    void GetAllChildren(std::vector<DataItem*>& children, const std::function<bool(const DataItem&)>& filter = {});
    // The children's layers in child-list order (bottom layer first), each at most once.
    std::vector<NodePtr> GetNodeChildren() const;
    int IndexOf(const DataItem* child) const;
    // The same layers with the same nesting and order below both items.
    bool SameArrangement(const DataItem& other) const;
    // The arrangement this mirror describes, with each layer's name and visibility as they are
    // now (renames in the panel are not part of the operation).
    Ops::LayerTree ToLayerTree() const;

private:
    void addTo(Ops::LayerTree& tree) const;
};

} // namespace Quorvel::UI
