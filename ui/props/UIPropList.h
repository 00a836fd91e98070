#pragma once
// The vertical list of prop rows of the property panel: one row per prop of the node in its
// order (the root and audio layers without their transform), then the add row (the export row
// for the root). A long press and drag reorders the props of the node as one operation.
#include "ui/kit/GroupContainer.h"

#include <memory>

namespace Quorvel::Logic {
class Node;
}
namespace Quorvel::Data {
class NData;
}

namespace Quorvel::UI {

class UIPropItem;

class UIPropList : public GroupContainer {
public:
    void Activate(std::shared_ptr<Logic::Node> node, std::shared_ptr<Data::NData> contextProp);
    void Deactivate();
    UIPropItem* FindProp(const Data::NData* data) const;
    void OnReordered(int oldIndex, int newIndex);
    void OnScrolled();
    // The first row, in creation order, whose prop is expanded.
    UIPropItem* SelectedProp() const;
    // The prop rows and the button row, in on-screen order.
    std::vector<UIPropItem*> Rows() const;
    const std::shared_ptr<Logic::Node>& Node() const { return node_; }

    void OnCreated() override;

private:
    std::shared_ptr<Logic::Node> node_;
};

} // namespace Quorvel::UI
