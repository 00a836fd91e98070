/*
 * Keeps a column of rows in step with the props of one node, held in node_. Activate rebuilds the
 * rows through Reset and opens one of them through OnClick, while RefreshInPlace keeps the
 * existing rows when they still match. Both paths take their rows from shownProps and their
 * selection from wantedProp, so they agree on what the list should look like. A finished drag
 * changes neither rows nor node here: OnReordered queues an operation with the node's own prop
 * indices.
 */
#include "ui/props/UIPropList.h"

#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "ops/OPManager.h"
#include "ops/OPMoveProp.h"
#include "ui/props/PropTemplates.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropItemInstance.h"

#include <algorithm>

namespace Quorvel::UI {

void UIPropList::OnCreated() {
    GroupContainer::OnCreated();
    ItemPrefab = PropTemplates::PropItem;
    // The button row at the end is never moved nor a drop target.
    EnableReorder([this](int a, int b) { OnReordered(a, b); }, 1);
}

std::vector<UIPropItem*> UIPropList::Rows() const {
    std::vector<UIPropItem*> rows;
    for (GroupItem* item : ItemList())
        if (auto* row = dynamic_cast<UIPropItem*>(item)) rows.push_back(row);
    return rows;
}

std::vector<std::shared_ptr<Data::NData>> UIPropList::shownProps(const Logic::Node& node) {
    // A copy, so the erase below leaves the node's own list alone; a node without Props gives an
    // empty list.
    std::vector<std::shared_ptr<Data::NData>> props = node.Props ? *node.Props : decltype(props){};
    if (node.Type == Logic::ENode::Root || dynamic_cast<const Logic::NodeMediaAudio*>(&node))
        if (auto trans = node.GetProp<Data::DataTransform>(true))
            props.erase(std::remove(props.begin(), props.end(), trans), props.end());
    return props;
}

// Reads node_ unchecked, so callers test it first. A remembered index outside the list gives null,
// which means no row is opened.
std::shared_ptr<Data::NData> UIPropList::wantedProp(const std::vector<std::shared_ptr<Data::NData>>& props,
                                                    const std::shared_ptr<Data::NData>& contextProp) const {
    // A context prop of another layer (an operation's context taken before a selection) stands
    // for none: the layer's remembered prop is selected.
    if (contextProp && node_->IndexOfProp(contextProp) >= 0) return contextProp;
    const bool isAudio = std::dynamic_pointer_cast<Logic::NodeMediaAudio>(node_) != nullptr;
    // An audio layer's remembered index counts the transform that shownProps leaves out, hence one
    // less: 2 becomes row 1, and 0 and 1 both become row 0.
    const int wanted = isAudio ? std::max(node_->SelectedPropId - 1, 0) : node_->SelectedPropId;
    return wanted >= 0 && wanted < static_cast<int>(props.size()) ? props[static_cast<size_t>(wanted)] : nullptr;
}

bool UIPropList::RefreshInPlace(const std::shared_ptr<Logic::Node>& node,
                                const std::shared_ptr<Data::NData>& contextProp) {
    if (!node || node != node_ || !Owner()->ActiveInHierarchy()) return false;
    const auto props = shownProps(*node_);
    const auto rows = OriItemList();
    // One row more than props, for the button row: three props need four rows.
    if (rows.size() != props.size() + 1) return false;
    const auto wanted = wantedProp(props, contextProp);
    for (size_t i = 0; i < props.size(); ++i) {
        auto* row = static_cast<UIPropItem*>(rows[i]);
        // Every row is checked before the first one is refreshed, so a false result leaves the
        // list untouched for Activate.
        if (row->Data != props[i] || row->Expanded() != (props[i] == wanted) || !row->RowsFit()) return false;
    }
    for (size_t i = 0; i < props.size(); ++i) static_cast<UIPropItem*>(rows[i])->RefreshInPlace();
    return true;
}

void UIPropList::Activate(std::shared_ptr<Logic::Node> target, std::shared_ptr<Data::NData> contextProp) {
    Owner()->SetActive(true);
    node_ = std::move(target);
    if (!node_) return;
    const std::vector<std::shared_ptr<Data::NData>> props = shownProps(*node_);
    const bool isRoot = node_->Type == Logic::ENode::Root;
    // Runs while the rows still hold their previous props, before Reset hands them new ones.
    for (UIPropItem* row : Rows()) row->DoExit();
    const int count = static_cast<int>(props.size());
    const auto node = node_;
    // props is captured by reference, so this callback may only run during the Reset call; node is
    // a shared copy the rows can be given.
    Reset(count + 1, [&props, count, node, isRoot](int i, GroupItem* item) {
        auto* row = static_cast<UIPropItem*>(item);
        if (i == count) {
            row->Owner()->SetName(isRoot ? "Export" : "AddBtn");
            row->Activate(node, nullptr, isRoot ? UIPropItem::EType::ExportBtn : UIPropItem::EType::AddBtn);
            return;
        }
        const auto& prop = props[static_cast<size_t>(i)];
        row->Owner()->SetName(prop->GetName());
        // Each prop starts collapsed; only the wanted one goes to OnClick once all rows exist.
        prop->Expanded = false;
        row->Activate(node, prop, UIPropItem::EType::Prop);
        row->Instance = UIPropItemInstance::CreateInstance(row, prop);
    });
    const auto wanted = wantedProp(props, contextProp);
    if (!wanted) return;
    for (GroupItem* item : OriItemList()) {
        auto* row = static_cast<UIPropItem*>(item);
        if (row->Data != wanted) continue;
        OnClick(row);
        break;
    }
}

void UIPropList::Deactivate() { Owner()->SetActive(false); }

UIPropItem* UIPropList::FindProp(const Data::NData* data) const {
    // The row must also be active in the hierarchy, so a match in a hidden list or row gives null.
    for (UIPropItem* row : Rows())
        if (row->Data.get() == data && row->Owner()->ActiveInHierarchy()) return row;
    return nullptr;
}

void UIPropList::OnReordered(int oldIndex, int newIndex) {
    if (!node_ || node_->Type == Logic::ENode::Root) return;
    // Audio rows start at the node's second prop, so both ends shift by one: a drag from row 0 to
    // row 2 moves prop 1 to 3.
    if (std::dynamic_pointer_cast<Logic::NodeMediaAudio>(node_)) {
        ++oldIndex;
        ++newIndex;
    }
    Ops::OPManager::Main().Enqueue(std::make_shared<Ops::OPMoveProp>(node_, oldIndex, newIndex));
}

void UIPropList::OnScrolled() {
    for (UIPropItem* row : Rows()) row->OnScrolled();
}

UIPropItem* UIPropList::SelectedProp() const {
    for (GroupItem* item : OriItemList())
        if (auto* row = dynamic_cast<UIPropItem*>(item); row && row->Expanded()) return row;
    return nullptr;
}

} // namespace Quorvel::UI
