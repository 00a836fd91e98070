/*
 * Builds, copies, searches and compares trees of items that mirror a layer hierarchy, and flattens
 * one into the layer tree that an operation takes. Parents own their child items, while the link
 * back to the parent is a raw pointer, valid only as long as the parent item lives.
 */
#include "ui/timeline/layers/DataItem.h"

#include "model/nodes/Node.h"

#include <algorithm>

namespace Quorvel::UI {

// A null layer gives an item without children; null children are skipped.
DataItem::ItemPtr DataItem::From(const NodePtr& node) {
    auto item = std::make_shared<DataItem>(node);
    if (!node) return item;
    for (const auto& c : node->Children()) {
        if (!c) continue;
        ItemPtr child = From(c);
        child->Parent = item.get();
        item->Children.push_back(child);
    }
    std::reverse(item->Children.begin(), item->Children.end());
    return item;
}

DataItem::ItemPtr DataItem::Clone() const {
    auto copy = std::make_shared<DataItem>(Node);
    for (const auto& c : Children) {
        ItemPtr cc = c->Clone();
        cc->Parent = copy.get();
        copy->Children.push_back(cc);
    }
    return copy;
}

// A rejected item is left out alone; its descendants are still visited.
void DataItem::GetAllChildren(std::vector<DataItem*>& children, const std::function<bool(const DataItem&)>& filter) {
    for (const auto& c : Children) {
        c->GetAllChildren(children, filter);
        if (!filter || filter(*c)) children.push_back(c.get());
    }
}

DataItem* DataItem::Find(const Logic::Node* node) {
    std::vector<DataItem*> all;
    GetAllChildren(all);
    for (DataItem* i : all)
        if (i->Node.get() == node) return i;
    return nullptr;
}

std::vector<DataItem::NodePtr> DataItem::GetNodeChildren() const {
    std::vector<NodePtr> out;
    // Walking backwards undoes the reversal made in From. For a repeated layer the occurrence
    // nearest the bottom is kept.
    for (auto it = Children.rbegin(); it != Children.rend(); ++it)
        if ((*it)->Node && std::find(out.begin(), out.end(), (*it)->Node) == out.end()) out.push_back((*it)->Node);
    return out;
}

int DataItem::IndexOf(const DataItem* child) const {
    for (size_t i = 0; i < Children.size(); ++i)
        if (Children[i].get() == child) return static_cast<int>(i);
    return -1;
}

bool DataItem::SameArrangement(const DataItem& other) const {
    if (Node != other.Node || Children.size() != other.Children.size()) return false;
    for (size_t i = 0; i < Children.size(); ++i)
        if (!Children[i]->SameArrangement(*other.Children[i])) return false;
    return true;
}

// An item without a layer ends its branch: neither it nor anything below it is entered.
void DataItem::addTo(Ops::LayerTree& tree) const {
    if (!Node) return;
    tree.nodes[Node] = Ops::LayerTree::Entry{GetNodeChildren(), Node->Hided, Node->Name};
    for (const auto& c : Children) c->addTo(tree);
}

Ops::LayerTree DataItem::ToLayerTree() const {
    Ops::LayerTree tree;
    addTo(tree);
    return tree;
}

} // namespace Quorvel::UI
