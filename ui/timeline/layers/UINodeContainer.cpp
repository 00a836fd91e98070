/*
 * Keeps the strip's tree of boxes in step with the project's layer tree and runs the drag that
 * reorders or regroups layers. ResetNode builds a group's boxes recursively, while SyncWithTree,
 * OPNewNode and OPDeleteNode patch the boxes already there. A drag starts in BeginReorder, is
 * advanced by Update through the _Reorder state, and moves the real box between containers as the
 * pointer travels; the layer tree is left alone until EndReorder queues one OPChangeHierarchy.
 * reorderItem_, curContainer_ and oriContainer_ carry the drag from frame to frame, and
 * lastChangePos_ is shared by both kinds of move. Box order is top layer first, the reverse of the
 * child list.
 */
#include "ui/timeline/layers/UINodeContainer.h"

#include "core/Dispatcher.h"
#include "core/StateProcess.h"
#include "engine/app/Time.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiPool.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "ops/OPChangeHierarchy.h"
#include "ops/OPManager.h"
#include "ui/kit/PressDrag.h"
#include "ui/kit/UIStyle.h"
#include "ui/timeline/TimeScroll.h"
#include "ui/timeline/layers/UIPropNode.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using namespace Engine::UI;
using Logic::Node;

namespace {
UINodeContainer* g_strip = nullptr;

// Inner boxes go back to the pool before the box that holds them. Items() returns a separate
// vector, so destroying boxes does not disturb the loop.
void destroyRecursive(UINode* box) {
    for (UINode* i : box->Items()) destroyRecursive(i);
    UiPool::Destroy(box->Owner());
}

// The boxes of a group, left to right, are its layers top first: the child list reversed.
bool orderChanged(const UINode& box) {
    std::vector<const Logic::Node*> shown;
    for (UINode* i : box.Items())
        if (!i->IsHead() && !i->IsTail() && i->Node) shown.push_back(i->Node.get());
    const auto& children = box.Node->Children();
    if (shown.size() != children.size()) return true;
    // With children A, B, C the boxes must read C, B, A: k = 0 is compared with children[2], k = 2
    // with children[0].
    for (size_t k = 0; k < shown.size(); ++k)
        if (shown[k] != children[children.size() - 1 - k].get()) return true;
    return false;
}

// Queues the work on the main dispatcher, or runs it at once when there is none, so callers must
// allow for both timings.
void later(std::function<void()> f) {
    if (auto* d = Dispatcher::Main()) d->Enqueue(std::move(f), 0);
    else f();
}
} // namespace

UINodeContainer* UINodeContainer::Instance() { return g_strip; }

void UINodeContainer::OnDestroy() {
    // Only the registered strip clears the pointer; destroying an older instance leaves a newer
    // one in place.
    if (g_strip == this) g_strip = nullptr;
}

void UINodeContainer::build(Engine::SceneObject* region) {
    Scroll = TimeScroll::Create(region, "Strip");
    Engine::SceneObject* root = UiPool::Get(std::string("Prefab/UI/") + UIPropNode::Prefab, Scroll->content->Owner());
    root->SetActive(true);
    root->SetName("Root");
    MyNode = root->GetComponent<UIPropNode>();
    MyNode->Image->color = UIStyle::Instance().Bkg(1);
    state_ = std::make_unique<StateProcess>(true);
    state_->RegisterState("_Normal", [](StateProcess&) { return std::string("_Normal"); });
    state_->RegisterState("_Reorder", [this](StateProcess&) { return _Reorder(); });
    state_->Reset("_Normal");
    g_strip = this;
}

void UINodeContainer::OnScroll(Engine::UI::PointerEventData& e) {
    constexpr float WheelStep = 60.0f; // canvas units per notch
    if (!Scroll || !Scroll->Scrollable() || Dragging()) return;
    const glm::vec2 d = e.scrollDelta;
    // The stronger axis wins and a vertical notch is negated, so wheel down moves right. With
    // content 1600 wide and a view of 1000 the span is 600, and one notch shifts the position by
    // 60 / 600 = 0.1.
    const float notches = std::fabs(d.y) >= std::fabs(d.x) ? -d.y : d.x;
    const float span = Scroll->ContentWidth() - Scroll->ViewWidth();
    Scroll->SetNormalized(Scroll->Normalized() + notches * WheelStep / span);
    e.Use();
}

float UINodeContainer::GetNormalizedPosition() const { return Scroll->Normalized(); }
void UINodeContainer::SetNormalizedPosition(float x) { Scroll->SetNormalized(x); }
float UINodeContainer::GetScreenPos() const { return EventSystem::Current()->InputSource().MousePosition().x; }

void UINodeContainer::Show(bool flag) { Owner()->SetActive(flag); }

// The scroll area does not follow the root box by itself here: its width is copied from the root
// box, so call this after a change of the root's size.
void UINodeContainer::RefreshContent() {
    if (!MyNode || !Scroll) return;
    Scroll->SetContentWidth(RectOf(MyNode->Owner())->SizeDelta().x);
}

void UINodeContainer::Activate() {
    const auto root = OpenProject::Current().Root;
    // Placeholders of groups that are gone are dropped.
    std::erase_if(shadowNodes_, [](const auto& entry) { return entry.second.group.expired(); });
    if (!MyNode) return;
    MyNode->Node = root;
    if (root) ResetNode(MyNode, root);
    RefreshContent();
}

UINodeContainer::NodePtr UINodeContainer::CreateShadowNode(const NodePtr& group) {
    auto it = shadowNodes_.find(group->ID);
    // The ID alone is not enough for a hit: the stored weak reference must still lead to this very
    // group, otherwise an entry left by another group under the same ID is replaced. A hit returns
    // the same placeholder, so rebuilding a group keeps its tail node.
    if (it != shadowNodes_.end() && it->second.group.lock() == group) return it->second.node;
    auto shadow = std::make_shared<Node>(Logic::ENode::Dummy);
    shadow->Name = group->Name;
    shadow->Parent = group.get();
    shadowNodes_[group->ID] = Shadow{group, shadow};
    return shadow;
}

// Rebuilds a box from its layer, with everything inside it. For a group the old inner boxes are
// destroyed first; a plain layer goes straight to Activate.
void UINodeContainer::ResetNode(UIPropNode* g, const NodePtr& node) {
    if (node->IsGroup()) {
        for (UINode* i : g->Items()) destroyRecursive(i);
        // Must be set before Reset fills the items, because a head is recognised by having the
        // same node as its holder.
        g->Node = node;
        const auto children = node->ReversedChildList();
        // Two extra places for head and tail: three children give five items, with the head at 0,
        // children[0] to children[2] at 1 to 3 and the tail at 4.
        const int count = static_cast<int>(children.size()) + 2;
        UINodeContainer* self = this;
        g->Reset(count, [self, node, children, count](int i, GroupItem* item) {
            auto* box = static_cast<UIPropNode*>(item);
            if (i == 0) box->Activate(node);
            else if (i == count - 1) box->Activate(self->CreateShadowNode(node));
            else self->ResetNode(box, children[static_cast<size_t>(i - 1)]);
        });
    }
    g->Activate(node);
}

UIPropNode* UINodeContainer::FindByNode(const Logic::Node* node) const {
    if (!MyNode || !node) return nullptr;
    if (MyNode->Node.get() == node) return MyNode;
    std::vector<GroupItem*> all;
    MyNode->GetItemListRecursive(all);
    // A head shares its group's node, so heads are skipped to make the result the group box
    // itself, which can take new children.
    for (GroupItem* i : all)
        if (auto* box = dynamic_cast<UIPropNode*>(i); box && box->Node.get() == node && !box->IsHead()) return box;
    return nullptr;
}

UIPropNode* UINodeContainer::OPNewNode(const NodePtr& parent, const NodePtr& node, int index) {
    UIPropNode* p = FindByNode(parent.get());
    if (!p) {
        Engine::Log::Error("Fix Me:Delete Undo Error");
        p = MyNode;
    }
    UIPropNode* box = insertBox(p, node, index);
    ReCenter(box);
    return box;
}

UIPropNode* UINodeContainer::insertBox(UIPropNode* p, const NodePtr& node, int index) {
    Engine::SceneObject* o = UiPool::Get(std::string("Prefab/UI/") + UIPropNode::Prefab, p->Group->Owner());
    auto* box = o->GetComponent<UIPropNode>();
    // The owner is set before ResetNode, since Activate asks for the box's holder and depth when
    // it picks the look.
    box->SetOwnerGroup(p);
    RectOf(o)->SetLocalScale(glm::vec2(1.0f));
    // Layer positions count from the top layer and the head occupies sibling 0, so in a group
    // index 2 becomes sibling 3. A negative index puts the box right behind the head.
    const int sibling = index < 0 ? 1 : (p->IsGroup() || p->IsRoot() ? index + 1 : index);
    o->SetActive(true);
    RectOf(o)->SetSiblingIndex(sibling);
    o->SetName(std::string(UIPropNode::Prefab) + "_" + std::to_string(sibling));
    ResetNode(box, node);
    p->RefreshSize();
    return box;
}

bool UINodeContainer::OPDeleteNode(const NodePtr& node) {
    UIPropNode* box = FindByNode(node.get());
    if (!box) {
        Engine::Log::Error("Fix Me:DeleteNode Error");
        return false;
    }
    // The holder is read before the box is destroyed. Its resize may run later through the
    // dispatcher, so it is held by a handle and checked again at that point.
    auto* owner = dynamic_cast<UIPropNode*>(box->Holder());
    destroyRecursive(box);
    if (owner) {
        Engine::Handle<UIPropNode> h(owner);
        later([h] {
            if (UIPropNode* o = h.Get()) o->RefreshSize();
        });
    }
    return true;
}

bool UINodeContainer::SyncWithTree() {
    const auto root = OpenProject::Current().Root;
    if (!MyNode || !root) return false;
    if (MyNode->Node != root) { // another project: its boxes, keeping the strip's other state
        // The qualified call runs this class's Activate even if a derived class overrides it.
        UINodeContainer::Activate();
        return true;
    }
    const bool changed = syncGroup(MyNode);
    if (changed) RefreshContent();
    return changed;
}

// One group's boxes against its child list: boxes of layers that left the group go back to the
// pool, layers that arrived get their box where they stand, and boxes left out of order move to
// their places; then the same for the child groups. Boxes that stay keep their state.
bool UINodeContainer::syncGroup(UIPropNode* box) {
    const NodePtr group = box->Node;
    const auto children = group->ReversedChildList();
    auto boxOf = [box](const NodePtr& child) -> UINode* {
        for (UINode* item : box->Items())
            if (!item->IsHead() && !item->IsTail() && item->Node == child) return item;
        return nullptr;
    };
    bool changed = false;
    // Departed layers go first, so the insertions below count positions among boxes that belong to
    // the group.
    for (UINode* item : box->Items())
        if (!item->IsHead() && !item->IsTail() &&
            std::find(children.begin(), children.end(), item->Node) == children.end()) {
            destroyRecursive(item);
            changed = true;
        }
    // Goes from the top layer down, so the layers above are already present when a box is put at
    // its index. A new group arrives complete, because insertBox builds it with ResetNode.
    for (size_t i = 0; i < children.size(); ++i)
        if (!boxOf(children[i])) {
            ReCenter(insertBox(box, children[i], static_cast<int>(i)));
            changed = true;
        }
    // Checked after removals and insertions, when only the order can still differ. Layer i goes to
    // sibling i + 1 behind the head, and the tail is then pushed back to the end.
    if (orderChanged(*box)) {
        for (size_t i = 0; i < children.size(); ++i)
            if (UINode* item = boxOf(children[i])) RectOf(item->Owner())->SetSiblingIndex(static_cast<int>(i) + 1);
        for (UINode* item : box->Items())
            if (item->IsTail()) RectOf(item->Owner())->SetAsLastSibling();
        changed = true;
    }
    // syncGroup stands left of the || so that it runs for each child group even when a change has
    // already been found.
    for (UINode* item : box->Items())
        if (auto* sub = dynamic_cast<UIPropNode*>(item); sub && sub->IsGroup()) changed = syncGroup(sub) || changed;
    // Comes after the child groups, whose sizes may just have changed.
    if (changed) box->RefreshSize();
    return changed;
}

// Rebuilds the whole box instead of moving items, so groups inside it come back collapsed. Does
// nothing when the node has no box.
void UINodeContainer::OPReorder(const NodePtr& node) {
    if (UIPropNode* box = FindByNode(node.get())) ResetNode(box, node);
}

void UINodeContainer::forEachBox(const std::function<void(UIPropNode&)>& fn) const {
    if (!MyNode) return;
    std::vector<GroupItem*> all;
    MyNode->GetItemListRecursive(all);
    for (GroupItem* i : all)
        if (auto* box = dynamic_cast<UIPropNode*>(i); box && !box->IsHead()) fn(*box);
}

void UINodeContainer::RefershAllIcons() {
    forEachBox([](UIPropNode& box) { box.RefreshIconState(); });
}

void UINodeContainer::RefreshAllNames() {
    forEachBox([](UIPropNode& box) { box.RefreshName(); });
}

void UINodeContainer::ReCenter(GroupItem* item) {
    if (!item || !Scroll || !Owner()->ActiveInHierarchy()) return;
    item->RefreshCorners();
    const float x = item->BL().x;
    // A box whose left edge is in view causes no scrolling. Otherwise that edge becomes a share of
    // the content: with the content starting at -200 and 1200 wide, x = 1000 gives 1200 / 1200 =
    // 1.
    if (x > Scroll->ViewLeft() && x < Scroll->ViewRight()) return;
    const float w = Scroll->ContentScreenWidth();
    if (w > 0.0f) Scroll->SetNormalized((x - Scroll->ContentLeft()) / w);
}

// ---- drag ----

bool UINodeContainer::Dragging() const { return state_ && state_->CurrentState() == "_Reorder"; }

void UINodeContainer::SetCurContainer(UIPropNode* gc) {
    // The previous container loses its highlight only if it still has a node, since SetState
    // refuses a box without one.
    if (curContainer_ && curContainer_ != gc && curContainer_->Node) curContainer_->SetState(UINode::EState::Normal);
    curContainer_ = gc;
    if (gc) gc->SetState(UINode::EState::Highlight);
}

void UINodeContainer::BeginReorder(UIPropNode* item) {
    if (!item || !state_) return;
    // The view's edges are taken once at the start and serve the edge scrolling in _Reorder for
    // the whole drag.
    viewLeft_ = Scroll->ViewLeft();
    viewRight_ = Scroll->ViewRight();
    reorderItem_ = item;
    oriContainer_ = dynamic_cast<UIPropNode*>(item->Holder());
    SetCurContainer(oriContainer_);
    Engine::SceneObject* copy = UiPool::Get(std::string("Prefab/UI/") + UIPropNode::Prefab, Scroll->viewport->Owner());
    copy->SetActive(true);
    copy->SetName("DragCopy");
    tempItem_ = copy->GetComponent<UIPropNode>();
    RectOf(copy)->SetSizeDelta(RectOf(item->Owner())->SizeDelta());
    RefreshTempItem();
    // Assumes the pointer is down, so a release before the first update still counts as a release
    // and ends the drag.
    buttonWasDown_ = true;
    state_->Reset("_Reorder");
    item->SetState(UINode::EState::Selected);
}

void UINodeContainer::RefreshTempItem() {
    if (!tempItem_ || !reorderItem_) return;
    tempItem_->Node = reorderItem_->Node;
    tempItem_->Image->color = reorderItem_->Image->color;
    tempItem_->Text->SetText(reorderItem_->Node ? reorderItem_->Node->Name : "");
    tempItem_->SetState(UINode::EState::Selected);
}

// Finds the item of the current container under the pointer and how far across it the pointer is:
// between 100 and 300, x = 150 gives f = 0.25. Outside the container it returns the first or last
// index with overflow -1 or 1. In a gap between items it returns false and leaves f untouched.
bool UINodeContainer::GetCurSegPos(int& index, float& f, int& overflow) const {
    overflow = 0;
    index = -1;
    if (!curContainer_) return false;
    const float x = GetScreenPos();
    const auto items = curContainer_->Items();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const float l = items[i]->Pos1(), r = items[i]->Pos2();
        if (l <= x && x <= r) {
            index = i;
            f = r > l ? (x - l) / (r - l) : 0.0f;
            return true;
        }
    }
    if (x < curContainer_->Pos1()) {
        index = 0, f = 0.0f, overflow = -1;
        return true;
    }
    if (x > curContainer_->Pos2()) {
        index = static_cast<int>(items.size()) - 1, f = 1.0f, overflow = 1;
        return true;
    }
    return false;
}

// One frame of the drag; the returned name is the next state. A release is the change from held to
// not held, and it is handled before anything else so no further move happens in that frame.
std::string UINodeContainer::_Reorder() {
    const bool down = PressDrag::PointerHeld();
    const bool released = buttonWasDown_ && !down;
    buttonWasDown_ = down;
    if (released) {
        EndReorder();
        return "_Normal";
    }
    if (!tempItem_ || !reorderItem_) return "_Normal";
    const float x = GetScreenPos();
    // The copy floats centred on the pointer just above the strip.
    reorderItem_->RefreshCorners();
    RectTransform* t = RectOf(tempItem_->Owner());
    const glm::vec2 size = RectOf(reorderItem_->Owner())->SizeDelta();
    glm::vec2 local;
    RectOf(Scroll->viewport->Owner())->ScreenToLocal(glm::vec2(x, reorderItem_->TL().y), local);
    t->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
    t->SetPivot(glm::vec2(0.5f, 0.0f));
    t->SetAnchoredPosition(local);
    (void)size;
    const float span = viewRight_ - viewLeft_;
    if (span > 0.0f) {
        const float a = (x - viewLeft_) / span;
        // In the outer tenth of the view the strip scrolls by a share of the distance left, so it
        // slows towards the end. At 0.02 s a frame k is 0.2, taking position 0.5 to 0.6; the cap
        // at 1 stops a long frame from overshooting.
        const float k = std::min(std::max(Engine::Time::DeltaTime(), 0.0f) * 10.0f, 1.0f);
        float p = GetNormalizedPosition();
        if (a > 0.9f) SetNormalizedPosition(p + (1.0f - p) * k);
        else if (a < 0.1f) SetNormalizedPosition(p - p * k);
    }
    int i = 0, overflow = 0;
    float f = 0.0f;
    if (!GetCurSegPos(i, f, overflow)) return "_Reorder";
    if (overflow != 0) {
        // The root has nothing above it, so the box goes to its near end. From any other group the
        // box moves out one level, on the side where the pointer left.
        if (curContainer_ == MyNode) {
            MoveInHierarchy(overflow < 0 ? 0 : static_cast<int>(curContainer_->Items().size()) - 1);
        } else if (auto* up = dynamic_cast<UIPropNode*>(curContainer_->Holder())) {
            ChangeHierarchy(up, overflow);
        }
        return "_Reorder";
    }
    const auto items = curContainer_->Items();
    if (i < 0 || i >= static_cast<int>(items.size())) return "_Reorder";
    auto* target = dynamic_cast<UIPropNode*>(items[static_cast<size_t>(i)]);
    if (!target || target == reorderItem_) return "_Reorder";
    const int dir = i - reorderItem_->Index();
    const bool groupTarget = target->IsGroup() && (reorderItem_->IsFill() || reorderItem_->IsGroup());
    if (groupTarget && target->Expanded)
        if (auto* h = dynamic_cast<UIPropNode*>(target->Head()); h && h->Size1() > 0.0f) {
            // An open group is measured by its head's width, so entering it takes the same short
            // travel however wide it is. With a head 100 wide and a group 600 wide, 30 units in
            // from the left gives 0.3 instead of 0.05, enough to enter.
            const float w = h->Size1();
            f = dir >= 0 ? (x - target->Pos1()) / w : 1.0f - (target->Pos2() - x) / w;
        }
    // A group is entered after a fifth of the way in the direction of travel, while passing a
    // plain box takes more than 0.6. The gap around the middle keeps boxes from swapping back and
    // forth.
    if (groupTarget && ((dir >= 0 && f >= 0.2f) || (dir < 0 && f <= 0.8f))) ChangeHierarchy(target, dir);
    else if ((dir >= 0 && f > 0.6f) || (dir < 0 && f < 0.4f)) MoveInHierarchy(i);
    return "_Reorder";
}

void UINodeContainer::MoveInHierarchy(int tarIndex) {
    const float x = GetScreenPos();
    // After a move the pointer must travel at least 5 units before the next one, because the
    // layout has shifted under it and could trigger the opposite move at once.
    if (std::fabs(x - lastChangePos_) < 5.0f) return;
    lastChangePos_ = x;
    const int count = static_cast<int>(curContainer_->Items().size());
    // Keeps the box between head and tail: with five items the allowed siblings are 1 to 3.
    RectOf(reorderItem_->Owner())->SetSiblingIndex(std::clamp(tarIndex, 1, std::max(1, count - 2)));
    curContainer_->RefreshSize();
}

void UINodeContainer::ChangeHierarchy(UIPropNode* target, int dir) {
    const float x = GetScreenPos();
    if (std::fabs(x - lastChangePos_) < 5.0f) return;
    lastChangePos_ = x;
    UIPropNode* old = curContainer_;
    const bool deeper = target->Deepth() > old->Deepth();
    // The group box that held the dragged box, when leaving it.
    UIPropNode* leftGroup = old;
    RectOf(reorderItem_->Owner())->SetParent(RectOf(target->Group->Owner()), false);
    const int count = static_cast<int>(target->Items().size());
    // Going in from the left lands behind the head, from the right before the tail, once clamped.
    // Going out lands beside the group just left: if that group is at 2, leaving to the left gives
    // 2 and to the right gives 3.
    int index = deeper ? (dir >= 0 ? 0 : count - 1) : leftGroup->Index() + (dir >= 0 ? 1 : 0);
    index = std::clamp(index, 1, std::max(1, count - 2));
    RectOf(reorderItem_->Owner())->SetSiblingIndex(index);
    reorderItem_->SetOwnerGroup(target);
    // A closed target is opened so the drag can continue among its items.
    if (!target->Expanded && !target->IsRoot()) target->OnExpand(true);
    target->RefreshSize();
    old->RefreshSize();
    SetCurContainer(target);
    reorderItem_->RefreshState();
    // Selected again, because the depth that sets its brightness has changed with the container.
    reorderItem_->SetState(UINode::EState::Selected);
}

void UINodeContainer::EndReorder() {
    if (tempItem_) UiPool::Destroy(tempItem_->Owner());
    tempItem_ = nullptr;
    if (curContainer_ && curContainer_->Node) curContainer_->SetState(UINode::EState::Normal);
    UIPropNode* holder = curContainer_;
    UIPropNode* dragged = reorderItem_;
    // The drag fields are cleared before the early return below, so an incomplete drag leaves no
    // box pointers behind in them.
    reorderItem_ = nullptr;
    curContainer_ = nullptr;
    if (!dragged || !holder || !oriContainer_) return;
    dragged->RefreshState();
    dragged->SetState(UINode::EState::Selected);
    // Stores the shown order on the layers. k counts the head as well, so the first layer below it
    // gets 1.
    auto record = [](UIPropNode* box) {
        const auto items = box->Items();
        for (int k = 0; k < static_cast<int>(items.size()); ++k)
            if (!items[k]->IsHead() && !items[k]->IsTail() && items[k]->Node) items[k]->Node->UIIndex = k;
    };
    record(holder);
    // The group the box came from is renumbered too, since it has lost an item.
    if (holder != oriContainer_) record(oriContainer_);
    // A drag that moved nothing leaves the history (and the redo stack) alone.
    if (holder == oriContainer_ && !orderChanged(*holder)) return;
    Ops::OPManager::Main().Enqueue(
        std::make_shared<Ops::OPChangeHierarchy>(dragged->Node, oriContainer_->Node, holder->Node));
}

// Drives the state machine; without this call a drag would neither follow the pointer nor end.
void UINodeContainer::Update() {
    if (state_) state_->Update();
}

} // namespace Quorvel::UI
