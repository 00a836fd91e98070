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
    // After an edit: when the list already shows `node`'s props with their rows in the shape
    // they have now, and the same prop selected, the rows show the new values in place and true
    // is returned; otherwise nothing changes and Activate builds the list again.
    bool RefreshInPlace(const std::shared_ptr<Logic::Node>& node, const std::shared_ptr<Data::NData>& contextProp);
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
    // The props the list shows for `node`, in order.
    static std::vector<std::shared_ptr<Data::NData>> shownProps(const Logic::Node& node);
    // The prop Activate selects: the context prop when it is one of the node's, else the node's
    // remembered one.
    std::shared_ptr<Data::NData> wantedProp(const std::vector<std::shared_ptr<Data::NData>>& props,
                                            const std::shared_ptr<Data::NData>& contextProp) const;
    std::shared_ptr<Logic::Node> node_;
};

} // namespace Quorvel::UI
