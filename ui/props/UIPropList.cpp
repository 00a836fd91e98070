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

void UIPropList::Activate(std::shared_ptr<Logic::Node> target, std::shared_ptr<Data::NData> contextProp) {
    Owner()->SetActive(true);
    node_ = std::move(target);
    if (!node_) return;
    std::vector<std::shared_ptr<Data::NData>> props = node_->Props ? *node_->Props : decltype(props){};
    const bool isRoot = node_->Type == Logic::ENode::Root;
    const bool isAudio = std::dynamic_pointer_cast<Logic::NodeMediaAudio>(node_) != nullptr;
    if (isRoot || isAudio)
        if (auto trans = node_->GetProp<Data::DataTransform>(true))
            props.erase(std::remove(props.begin(), props.end(), trans), props.end());
    for (UIPropItem* row : Rows()) row->DoExit();
    const int count = static_cast<int>(props.size());
    const auto node = node_;
    Reset(count + 1, [&props, count, node, isRoot](int i, GroupItem* item) {
        auto* row = static_cast<UIPropItem*>(item);
        if (i == count) {
            row->Owner()->SetName(isRoot ? "Export" : "AddBtn");
            row->Activate(node, nullptr, isRoot ? UIPropItem::EType::ExportBtn : UIPropItem::EType::AddBtn);
            return;
        }
        const auto& prop = props[static_cast<size_t>(i)];
        row->Owner()->SetName(prop->GetName());
        prop->Expanded = false;
        row->Activate(node, prop, UIPropItem::EType::Prop);
        row->Instance = UIPropItemInstance::CreateInstance(row, prop);
    });
    // A context prop of another layer (an operation's context taken before a selection) stands
    // for none: the layer's remembered prop is selected.
    if (contextProp && node_->IndexOfProp(contextProp) < 0) contextProp = nullptr;
    const auto rows = OriItemList();
    int wanted = isAudio ? std::max(node_->SelectedPropId - 1, 0) : node_->SelectedPropId;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        auto* row = static_cast<UIPropItem*>(rows[static_cast<size_t>(i)]);
        const bool match = contextProp ? row->Data == contextProp : i == wanted && row->Data;
        if (!match) continue;
        OnClick(row);
        break;
    }
}

void UIPropList::Deactivate() { Owner()->SetActive(false); }

UIPropItem* UIPropList::FindProp(const Data::NData* data) const {
    for (UIPropItem* row : Rows())
        if (row->Data.get() == data && row->Owner()->ActiveInHierarchy()) return row;
    return nullptr;
}

void UIPropList::OnReordered(int oldIndex, int newIndex) {
    if (!node_ || node_->Type == Logic::ENode::Root) return;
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
