#pragma once
// A GroupItem that owns a list of GroupItems made from pooled templates ("Prefab/UI/" +
// ItemPrefab) under its layout group, runs single or multiple selection over them and, once
// EnableReorder ran, lets the user drag an item to a new place after a long press. Containers
// are items themselves, so lists nest.
#include "core/StateProcess.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "ui/kit/GroupItem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::UI {

class GroupContainer : public GroupItem {
public:
    using ItemCallback = std::function<void(int index, GroupItem* item)>;
    using ReorderCallback = std::function<void(int oldIndex, int newIndex)>;

    Engine::UI::LayoutGroup* Group = nullptr;
    std::string ItemPrefab;
    Engine::UI::ScrollRect* ScrollRect = nullptr;
    bool MultiSelect = false;

    // The items among the group's children, in sibling (visual) order.
    std::vector<GroupItem*> ItemList() const;
    Engine::UI::VerticalLayoutGroup* VerticalLayoutGroup() const;
    // The items as the last Reset built them (ItemList before any Reset).
    std::vector<GroupItem*> OriItemList() const;
    std::vector<GroupItem*> SelectedItems() const;

    // Rebuilds the list with `count` pooled items, each filled by `cb`.
    virtual void Reset(int count, ItemCallback cb = nullptr, const std::string& prefabOverride = "",
                       bool selfalse = true);
    // Returns every child of the group to the pool (each item's OnRelease runs).
    void DestroyChildren();
    // The index in ItemList of the first item holding (point.x, this container's centre y), or -1.
    int IndexByPos(glm::vec2 point);
    // This container, then its items depth first (nested containers expanded in place).
    void GetItemListRecursive(std::vector<GroupItem*>& list);
    // Selection after a click on `item`.
    virtual void OnClick(GroupItem* item);

    // Reordering by drag: `pad` trailing items never move and are never targets.
    void EnableReorder(ReorderCallback cb, int pad = 0);
    void BeginReorder(GroupItem* item);
    void EndReorder();
    bool Reordering() const { return state_ && state_->CurrentState() == "_Reorder"; }

    void Update() override;

protected:
    std::vector<Engine::Handle<GroupItem>> oriItemList_;
    bool reset_ = false;

private:
    std::string reorderStep();
    void autoScroll(float pointerY);

    std::array<glm::vec2, 4> viewCorners_{};
    Engine::Handle<GroupItem> reorderItem_;
    int startIndex_ = 0;
    std::unique_ptr<StateProcess> state_;
    ReorderCallback onReorderCB_;
    bool reorderEnabled_ = false;
    int reorderPad_ = 0;
    bool buttonWasDown_ = false;
};

} // namespace Quorvel::UI
