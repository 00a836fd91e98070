/*
 * Turns pointer events into selection, double clicks and long presses. A click goes to the owner
 * container, which decides what becomes selected, and PressDrag times the hold that Awake wires to
 * OnLongPress. Owner links, held as handles, form the chain that RootGroup and Deepth climb.
 */
#include "ui/kit/GroupItem.h"

#include "engine/scene/SceneObject.h"
#include "ui/kit/GroupContainer.h"

namespace Quorvel::UI {

GroupContainer* GroupItem::OwnerGroup() const { return owner_.Get(); }

void GroupItem::SetOwnerGroup(GroupContainer* owner) { owner_ = Engine::Handle<GroupContainer>(owner); }

int GroupItem::Index() const { return Owner()->SiblingIndex(); }

GroupContainer* GroupItem::RootGroup() {
    GroupContainer* top = OwnerGroup();
    if (!top) return dynamic_cast<GroupContainer*>(this);
    while (GroupContainer* up = top->OwnerGroup()) top = up;
    return top;
}

int GroupItem::Deepth() const {
    int depth = 0;
    for (const GroupItem* i = this; i->OwnerGroup(); i = i->OwnerGroup()) ++depth;
    return depth;
}

void GroupItem::OnPointerClick(Engine::UI::PointerEventData& e) {
    // The end of a drag must not select the item.
    if (e.dragging) return;
    if (GroupContainer* owner = OwnerGroup()) owner->OnClick(this);
    const double now = RealTime();
    if (now - lastClickTime_ < DoubleClickTime) OnDoubleClicked();
    // Kept after a double click too, so clicks at 10.0, 10.3 and 10.6 s give two double clicks.
    lastClickTime_ = now;
}

void GroupItem::Awake() {
    press_ = Owner()->AddComponent<PressDrag>();
    press_->ForwardTo(this);
    press_->On.longPress = [this] { OnLongPress(); };
    Widget::Awake();
}

void GroupItem::OnPointerDown(Engine::UI::PointerEventData&) {
    if (press_) press_->ArmLongPress(holdTime_);
    inLongPress_ = false;
}

void GroupItem::OnPointerUp(Engine::UI::PointerEventData&) {
    if (press_) press_->CancelLongPress();
}

void GroupItem::OnPointerExit(Engine::UI::PointerEventData&) {
    if (press_) press_->CancelLongPress();
}

void GroupItem::OnDisable() {
    // An item that is hidden or pooled must not come back selected.
    Selected = false;
    if (press_) press_->CancelLongPress();
}

} // namespace Quorvel::UI
