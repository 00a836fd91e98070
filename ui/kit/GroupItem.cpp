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
    if (e.dragging) return;
    if (GroupContainer* owner = OwnerGroup()) owner->OnClick(this);
    const double now = RealTime();
    if (now - lastClickTime_ < DoubleClickTime) OnDoubleClicked();
    lastClickTime_ = now;
}

void GroupItem::OnPointerDown(Engine::UI::PointerEventData&) {
    longPressDue_ = RealTime() + holdTime_;
    inLongPress_ = false;
}

void GroupItem::OnPointerUp(Engine::UI::PointerEventData&) { longPressDue_ = -1; }

void GroupItem::OnPointerExit(Engine::UI::PointerEventData&) { longPressDue_ = -1; }

void GroupItem::Update() {
    if (longPressDue_ < 0 || RealTime() < longPressDue_) return;
    longPressDue_ = -1;
    OnLongPress();
}

void GroupItem::OnDisable() {
    Selected = false;
    longPressDue_ = -1;
}

} // namespace Quorvel::UI
