/*
 * Keeps a pooled list of items under a layout group and drives selection and drag reordering over
 * them. Reset fills the list and records the build order in oriItemList_, while ItemList reads the
 * live sibling order, so the two differ once an item is dragged. Reordering is a two-state machine
 * stepped from Update: EnableReorder builds it, BeginReorder switches it on, and reorderStep moves
 * the dragged item until the button is released, when EndReorder reports the old and new index.
 */
#include "ui/kit/GroupContainer.h"

#include "ui/kit/PressDrag.h"

#include "engine/app/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>

namespace Quorvel::UI {

std::vector<GroupItem*> GroupContainer::ItemList() const {
    std::vector<GroupItem*> out;
    if (!Group) return out;
    for (Engine::SceneObject* child : Group->Owner()->Children())
        if (auto* item = child->GetComponent<GroupItem>()) out.push_back(item);
    return out;
}

Engine::UI::VerticalLayoutGroup* GroupContainer::VerticalLayoutGroup() const {
    return dynamic_cast<Engine::UI::VerticalLayoutGroup*>(Group);
}

std::vector<GroupItem*> GroupContainer::OriItemList() const {
    // After a Reset the recorded order counts even when it is empty; items whose handle has gone
    // null are skipped.
    if (!reset_) return ItemList();
    std::vector<GroupItem*> out;
    for (const auto& h : oriItemList_)
        if (GroupItem* i = h.Get()) out.push_back(i);
    return out;
}

std::vector<GroupItem*> GroupContainer::SelectedItems() const {
    std::vector<GroupItem*> out;
    for (const auto& h : oriItemList_)
        if (GroupItem* i = h.Get(); i && i->Selected) out.push_back(i);
    return out;
}

void GroupContainer::Reset(int count, ItemCallback cb, const std::string& prefabOverride, bool selfalse) {
    oriItemList_.clear();
    reset_ = true;
    DestroyChildren();
    if (!Group) return;
    const std::string path = prefabOverride.empty() ? "Prefab/UI/" + ItemPrefab : prefabOverride;
    for (int i = 0; i < count; ++i) {
        Engine::SceneObject* obj = Engine::UI::UiPool::Get(path, Group->Owner());
        GroupItem* item = obj ? obj->GetComponent<GroupItem>() : nullptr;
        // A failed item is skipped without shifting the rest: if the second of three fails, cb
        // sees indexes 0 and 2 and the list holds two items.
        if (!item) {
            if (obj) Engine::UI::UiPool::Destroy(obj);
            continue; // logged by the pool or below the template's own builder
        }
        item->SetOwnerGroup(this);
        // A pooled item comes back at its old sibling place: the list order is the build order.
        Engine::UI::RectOf(obj)->SetAsLastSibling();
        Engine::UI::RectOf(obj)->SetLocalScale(glm::vec2(1.0f));
        obj->SetActive(true);
        obj->SetName(ItemPrefab + "_" + std::to_string(i));
        oriItemList_.emplace_back(item);
        if (cb) cb(i, item);
        // Comes after cb, so a highlight the fill has set is switched off again. Only Select is
        // called; the Selected flag is not written here.
        if (selfalse) item->Select(false);
    }
}

void GroupContainer::DestroyChildren() {
    if (!Group) return;
    for (Engine::SceneObject* child : Group->Owner()->Children()) Engine::UI::UiPool::Destroy(child);
}

int GroupContainer::IndexByPos(glm::vec2 point) {
    RefreshCorners();
    // Only x decides: the height comes from this container's centre, so a point above or below the
    // row still finds the item in its column.
    const glm::vec2 probe(point.x, Center().y);
    const auto items = ItemList();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        items[i]->RefreshCorners();
        if (items[i]->ContainsPoint(probe)) return i;
    }
    return -1;
}

void GroupContainer::GetItemListRecursive(std::vector<GroupItem*>& list) {
    list.push_back(this);
    for (GroupItem* item : ItemList()) {
        if (auto* nested = dynamic_cast<GroupContainer*>(item)) nested->GetItemListRecursive(list);
        else list.push_back(item);
    }
}

void GroupContainer::OnClick(GroupItem* item) {
    if (!Group || !item) return;
    if (MultiSelect) {
        item->Selected = !item->Selected;
        item->Select(item->Selected);
        return;
    }
    for (GroupItem* other : ItemList()) {
        if (other == item) continue;
        // Select runs before the flag changes here, so an override that reads Selected sees the
        // old value; the multiple-selection branch sets the flag first.
        other->Select(false);
        other->Selected = false;
    }
    item->Select(true);
    item->Selected = true;
}

void GroupContainer::EnableReorder(ReorderCallback cb, int pad) {
    onReorderCB_ = std::move(cb);
    reorderPad_ = std::max(0, pad);
    reorderEnabled_ = true;
    state_ = std::make_unique<StateProcess>(true);
    state_->RegisterState("_Normal", [](StateProcess&) { return std::string("_Normal"); });
    state_->RegisterState("_Reorder", [this](StateProcess&) { return reorderStep(); });
    state_->Reset("_Normal");
}

void GroupContainer::BeginReorder(GroupItem* item) {
    // There is no state machine before EnableReorder, so the call is ignored.
    if (!state_ || !item) return;
    if (ScrollRect) {
        ScrollRect->StopMovement();
        // Keeps the scroll view from following the same drag; EndReorder enables it again.
        ScrollRect->SetEnabled(false);
        const auto c =
            (ScrollRect->viewport ? ScrollRect->viewport : Engine::UI::RectOf(ScrollRect->Owner()))->WorldCorners();
        for (int i = 0; i < 4; ++i) viewCorners_[i] = glm::vec2(c[i]);
    }
    reorderItem_ = Engine::Handle<GroupItem>(item);
    startIndex_ = item->Index();
    RefreshCorners();
    buttonWasDown_ = true; // the long press that starts a reorder holds the button
    state_->Reset("_Reorder");
    item->ShowReorder(true);
}

void GroupContainer::EndReorder() {
    if (ScrollRect) ScrollRect->SetEnabled(true);
    GroupItem* item = reorderItem_.Get();
    // If the item is gone, the start index stands in, so the callback sees no move. The callback
    // also runs when the item was dropped where it started.
    const int now = item ? item->Index() : startIndex_;
    if (onReorderCB_) onReorderCB_(startIndex_, now);
    if (item) item->ShowReorder(false);
    reorderItem_ = nullptr;
}

void GroupContainer::Update() {
    GroupItem::Update();
    if (reorderEnabled_ && state_) state_->Update();
}

void GroupContainer::autoScroll(float pointerY) {
    if (!ScrollRect) return;
    const float span = viewCorners_[2].y - viewCorners_[0].y;
    if (!(span > 0.0f)) return;
    const float a = (pointerY - viewCorners_[0].y) / span;
    const float dt = Engine::Time::UnscaledDeltaTime();
    float p = ScrollRect->VerticalNormalizedPosition();
    if (a > 0.9f) {
        // The pull grows towards the edge: at a = 0.95 the rate is 0.05 * 19.5 + 0.5 = 1.475, so a
        // 0.02 s frame covers about 3% of the distance left. The clamp prevents overshoot when the
        // pointer is far outside the view.
        const float t = std::clamp(((a - 0.9f) * 19.5f + 0.5f) * dt, 0.0f, 1.0f);
        ScrollRect->SetVerticalNormalizedPosition(p + (1.0f - p) * t);
    } else if (a < 0.1f) {
        const float t = std::clamp(((0.1f - a) * 19.5f + 0.5f) * dt, 0.0f, 1.0f);
        ScrollRect->SetVerticalNormalizedPosition(p - p * t);
    }
}

std::string GroupContainer::reorderStep() {
    auto& input = Engine::UI::EventSystem::Current()->InputSource();
    const bool down = PressDrag::PointerHeld();
    const bool released = buttonWasDown_ && !down;
    buttonWasDown_ = down;
    GroupItem* dragged = reorderItem_.Get();
    if (released || !dragged) {
        EndReorder();
        return "_Normal";
    }
    const glm::vec2 pointer = input.MousePosition();
    autoScroll(pointer.y);

    const auto items = ItemList();
    // Last index a dragged item may take: 5 items with a pad of 1 give 3. A negative value means
    // no movable items, and items[0] below must not be read.
    const int last = static_cast<int>(items.size()) - 1 - reorderPad_;
    if (last < 0) return "_Reorder";
    int target = -1;
    float f = 0.0f;
    for (int i = 0; i <= last; ++i) items[i]->RefreshCorners();
    for (int i = 0; i <= last; ++i) {
        if (items[i]->BL().y <= pointer.y && pointer.y <= items[i]->TL().y) {
            target = i;
            const float h = items[i]->TL().y - items[i]->BL().y;
            f = h > 0.0f ? (pointer.y - items[i]->BL().y) / h : 0.0f;
            break;
        }
    }
    const int s = dragged->Index();
    if (target == s) return "_Reorder";
    // Past either end the item goes straight to that end. Between them it moves only when the
    // pointer is deep in the target: the bottom fifth going down, the top fifth going up. For a
    // lower item spanning y 100 to 200 that means below 120. This margin keeps items of unequal
    // height from swapping back and forth under a still pointer.
    if (pointer.y > items[0]->TL().y) dragged->Owner()->SetSiblingIndex(0);
    else if (pointer.y < items[last]->BL().y) dragged->Owner()->SetSiblingIndex(last);
    else if (target >= 0 && ((target > s && f < 0.2f) || (target < s && f > 0.8f)))
        dragged->Owner()->SetSiblingIndex(target);
    return "_Reorder";
}

} // namespace Quorvel::UI
