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
#include "ui/shell/UIStyle.h"
#include "ui/timeline/TimeScroll.h"
#include "ui/timeline/layers/UIPropNode.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using namespace Engine::UI;
using Logic::Node;

namespace {
UINodeContainer* g_strip = nullptr;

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
    for (size_t k = 0; k < shown.size(); ++k)
        if (shown[k] != children[children.size() - 1 - k].get()) return true;
    return false;
}

void later(std::function<void()> f) {
    if (auto* d = Dispatcher::Main()) d->Enqueue(std::move(f), 0);
    else f();
}
} // namespace

UINodeContainer* UINodeContainer::Instance() { return g_strip; }

void UINodeContainer::OnDestroy() {
    if (g_strip == this) g_strip = nullptr;
}

void UINodeContainer::build(Engine::SceneObject* region) {
    Scroll = TimeScroll::Create(region, "Strip");
    Engine::SceneObject* root = UiPool::Get(std::string("Prefab/UI/") + UIPropNode::Prefab, Scroll->content->Owner());
    root->SetActive(true);
    root->SetName("Root");
    MyNode = root->GetComponent<UIPropNode>();
    MyNode->Image->color = UIStyle::Instance().Bkg(1);
    _state = std::make_unique<StateProcess>(true);
    _state->RegisterState("_Normal", [](StateProcess&) { return std::string("_Normal"); });
    _state->RegisterState("_Reorder", [this](StateProcess&) { return _Reorder(); });
    _state->Reset("_Normal");
    g_strip = this;
}

float UINodeContainer::GetNormalizedPosition() const { return Scroll->Normalized(); }
void UINodeContainer::SetNormalizedPosition(float x) { Scroll->SetNormalized(x); }
float UINodeContainer::GetScreenPos() const { return EventSystem::Current()->InputSource().MousePosition().x; }

void UINodeContainer::Show(bool flag) { Owner()->SetActive(flag); }

void UINodeContainer::RefreshContent() {
    if (!MyNode || !Scroll) return;
    Scroll->SetContentWidth(RectOf(MyNode->Owner())->SizeDelta().x);
}

void UINodeContainer::Activate() {
    const auto root = OpenProject::Current().Root;
    // Placeholders of groups that are gone are dropped.
    std::erase_if(_shadowNodes, [](const auto& entry) { return entry.second.group.expired(); });
    if (!MyNode) return;
    MyNode->Node = root;
    if (root) ResetNode(MyNode, root);
    RefreshContent();
}

UINodeContainer::NodePtr UINodeContainer::CreateShadowNode(const NodePtr& group) {
    auto it = _shadowNodes.find(group->ID);
    if (it != _shadowNodes.end() && it->second.group.lock() == group) return it->second.node;
    auto shadow = std::make_shared<Node>(Logic::ENode::Dummy);
    shadow->Name = group->Name;
    shadow->Parent = group.get();
    _shadowNodes[group->ID] = Shadow{group, shadow};
    return shadow;
}

void UINodeContainer::ResetNode(UIPropNode* g, const NodePtr& node) {
    if (node->IsGroup()) {
        for (UINode* i : g->Items()) destroyRecursive(i);
        g->Node = node;
        const auto children = node->ReversedChildList();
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
    box->SetOwnerGroup(p);
    RectOf(o)->SetLocalScale(glm::vec2(1.0f));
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
    for (UINode* item : box->Items())
        if (!item->IsHead() && !item->IsTail() &&
            std::find(children.begin(), children.end(), item->Node) == children.end()) {
            destroyRecursive(item);
            changed = true;
        }
    for (size_t i = 0; i < children.size(); ++i)
        if (!boxOf(children[i])) {
            ReCenter(insertBox(box, children[i], static_cast<int>(i)));
            changed = true;
        }
    if (orderChanged(*box)) {
        for (size_t i = 0; i < children.size(); ++i)
            if (UINode* item = boxOf(children[i])) RectOf(item->Owner())->SetSiblingIndex(static_cast<int>(i) + 1);
        for (UINode* item : box->Items())
            if (item->IsTail()) RectOf(item->Owner())->SetAsLastSibling();
        changed = true;
    }
    for (UINode* item : box->Items())
        if (auto* sub = dynamic_cast<UIPropNode*>(item); sub && sub->IsGroup()) changed = syncGroup(sub) || changed;
    if (changed) box->RefreshSize();
    return changed;
}

void UINodeContainer::OPReorder(const NodePtr& node) {
    if (UIPropNode* box = FindByNode(node.get())) ResetNode(box, node);
}

void UINodeContainer::RefershAllIcons() {
    if (!MyNode) return;
    std::vector<GroupItem*> all;
    MyNode->GetItemListRecursive(all);
    for (GroupItem* i : all)
        if (auto* box = dynamic_cast<UIPropNode*>(i); box && !box->IsHead()) box->RefreshIconState();
}

void UINodeContainer::ReCenter(GroupItem* item) {
    if (!item || !Scroll || !Owner()->ActiveInHierarchy()) return;
    item->RefreshCorners();
    const float x = item->BL().x;
    if (x > Scroll->ViewLeft() && x < Scroll->ViewRight()) return;
    const float w = Scroll->ContentScreenWidth();
    if (w > 0.0f) Scroll->SetNormalized((x - Scroll->ContentLeft()) / w);
}

// ---- drag ----

bool UINodeContainer::Dragging() const { return _state && _state->CurrentState() == "_Reorder"; }

void UINodeContainer::SetCurContainer(UIPropNode* gc) {
    if (_curContainer && _curContainer != gc && _curContainer->Node) _curContainer->SetState(UINode::EState::Normal);
    _curContainer = gc;
    if (gc) gc->SetState(UINode::EState::Highlight);
}

void UINodeContainer::BeginReorder(UIPropNode* item) {
    if (!item || !_state) return;
    viewLeft_ = Scroll->ViewLeft();
    viewRight_ = Scroll->ViewRight();
    _reorderItem = item;
    _oriContainer = dynamic_cast<UIPropNode*>(item->Holder());
    SetCurContainer(_oriContainer);
    Engine::SceneObject* copy = UiPool::Get(std::string("Prefab/UI/") + UIPropNode::Prefab, Scroll->viewport->Owner());
    copy->SetActive(true);
    copy->SetName("DragCopy");
    _tempItem = copy->GetComponent<UIPropNode>();
    RectOf(copy)->SetSizeDelta(RectOf(item->Owner())->SizeDelta());
    RefreshTempItem();
    buttonWasDown_ = true;
    _state->Reset("_Reorder");
    item->SetState(UINode::EState::Selected);
}

void UINodeContainer::RefreshTempItem() {
    if (!_tempItem || !_reorderItem) return;
    _tempItem->Node = _reorderItem->Node;
    _tempItem->Image->color = _reorderItem->Image->color;
    _tempItem->Text->SetText(_reorderItem->Node ? _reorderItem->Node->Name : "");
    _tempItem->SetState(UINode::EState::Selected);
}

bool UINodeContainer::GetCurSegPos(int& index, float& f, int& overflow) const {
    overflow = 0;
    index = -1;
    if (!_curContainer) return false;
    const float x = GetScreenPos();
    const auto items = _curContainer->Items();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const float l = items[i]->Pos1(), r = items[i]->Pos2();
        if (l <= x && x <= r) {
            index = i;
            f = r > l ? (x - l) / (r - l) : 0.0f;
            return true;
        }
    }
    if (x < _curContainer->Pos1()) {
        index = 0, f = 0.0f, overflow = -1;
        return true;
    }
    if (x > _curContainer->Pos2()) {
        index = static_cast<int>(items.size()) - 1, f = 1.0f, overflow = 1;
        return true;
    }
    return false;
}

std::string UINodeContainer::_Reorder() {
    auto& input = EventSystem::Current()->InputSource();
    const bool down = input.MouseButton(0) || !input.Touches().empty();
    const bool released = buttonWasDown_ && !down;
    buttonWasDown_ = down;
    if (released) {
        EndReorder();
        return "_Normal";
    }
    if (!_tempItem || !_reorderItem) return "_Normal";
    const float x = GetScreenPos();
    // The copy floats centred on the pointer just above the strip.
    _reorderItem->RefreshCorners();
    RectTransform* t = RectOf(_tempItem->Owner());
    const glm::vec2 size = RectOf(_reorderItem->Owner())->SizeDelta();
    glm::vec2 local;
    RectOf(Scroll->viewport->Owner())->ScreenToLocal(glm::vec2(x, _reorderItem->TL().y), local);
    t->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
    t->SetPivot(glm::vec2(0.5f, 0.0f));
    t->SetAnchoredPosition(local);
    (void)size;
    const float span = viewRight_ - viewLeft_;
    if (span > 0.0f) {
        const float a = (x - viewLeft_) / span;
        const float k = std::min(std::max(Engine::Time::DeltaTime(), 0.0f) * 10.0f, 1.0f);
        float p = GetNormalizedPosition();
        if (a > 0.9f) SetNormalizedPosition(p + (1.0f - p) * k);
        else if (a < 0.1f) SetNormalizedPosition(p - p * k);
    }
    int i = 0, overflow = 0;
    float f = 0.0f;
    if (!GetCurSegPos(i, f, overflow)) return "_Reorder";
    if (overflow != 0) {
        if (_curContainer == MyNode) {
            MoveInHierarchy(overflow < 0 ? 0 : static_cast<int>(_curContainer->Items().size()) - 1);
        } else if (auto* up = dynamic_cast<UIPropNode*>(_curContainer->Holder())) {
            ChangeHierarchy(up, overflow);
        }
        return "_Reorder";
    }
    const auto items = _curContainer->Items();
    if (i < 0 || i >= static_cast<int>(items.size())) return "_Reorder";
    auto* target = dynamic_cast<UIPropNode*>(items[static_cast<size_t>(i)]);
    if (!target || target == _reorderItem) return "_Reorder";
    const int dir = i - _reorderItem->Index();
    const bool groupTarget = target->IsGroup() && (_reorderItem->IsFill() || _reorderItem->IsGroup());
    if (groupTarget && target->Expanded)
        if (auto* h = dynamic_cast<UIPropNode*>(target->Head()); h && h->Size1() > 0.0f) {
            const float w = h->Size1();
            f = dir >= 0 ? (x - target->Pos1()) / w : 1.0f - (target->Pos2() - x) / w;
        }
    if (groupTarget && ((dir >= 0 && f >= 0.2f) || (dir < 0 && f <= 0.8f))) ChangeHierarchy(target, dir);
    else if ((dir >= 0 && f > 0.6f) || (dir < 0 && f < 0.4f)) MoveInHierarchy(i);
    return "_Reorder";
}

void UINodeContainer::MoveInHierarchy(int tarIndex) {
    const float x = GetScreenPos();
    if (std::fabs(x - _lastChangePos) < 5.0f) return;
    _lastChangePos = x;
    const int count = static_cast<int>(_curContainer->Items().size());
    RectOf(_reorderItem->Owner())->SetSiblingIndex(std::clamp(tarIndex, 1, std::max(1, count - 2)));
    _curContainer->RefreshSize();
}

void UINodeContainer::ChangeHierarchy(UIPropNode* target, int dir) {
    const float x = GetScreenPos();
    if (std::fabs(x - _lastChangePos) < 5.0f) return;
    _lastChangePos = x;
    UIPropNode* old = _curContainer;
    const bool deeper = target->Deepth() > old->Deepth();
    // The group box that held the dragged box, when leaving it.
    UIPropNode* leftGroup = old;
    RectOf(_reorderItem->Owner())->SetParent(RectOf(target->Group->Owner()), false);
    const int count = static_cast<int>(target->Items().size());
    int index = deeper ? (dir >= 0 ? 0 : count - 1) : leftGroup->Index() + (dir >= 0 ? 1 : 0);
    index = std::clamp(index, 1, std::max(1, count - 2));
    RectOf(_reorderItem->Owner())->SetSiblingIndex(index);
    _reorderItem->SetOwnerGroup(target);
    if (!target->Expanded && !target->IsRoot()) target->OnExpand(true);
    target->RefreshSize();
    old->RefreshSize();
    SetCurContainer(target);
    _reorderItem->RefreshState();
    _reorderItem->SetState(UINode::EState::Selected);
}

void UINodeContainer::EndReorder() {
    if (_tempItem) UiPool::Destroy(_tempItem->Owner());
    _tempItem = nullptr;
    if (_curContainer && _curContainer->Node) _curContainer->SetState(UINode::EState::Normal);
    UIPropNode* holder = _curContainer;
    UIPropNode* dragged = _reorderItem;
    _reorderItem = nullptr;
    _curContainer = nullptr;
    if (!dragged || !holder || !_oriContainer) return;
    dragged->RefreshState();
    dragged->SetState(UINode::EState::Selected);
    auto record = [](UIPropNode* box) {
        const auto items = box->Items();
        for (int k = 0; k < static_cast<int>(items.size()); ++k)
            if (!items[k]->IsHead() && !items[k]->IsTail() && items[k]->Node) items[k]->Node->UIIndex = k;
    };
    record(holder);
    if (holder != _oriContainer) record(_oriContainer);
    // A drag that moved nothing leaves the history (and the redo stack) alone.
    if (holder == _oriContainer && !orderChanged(*holder)) return;
    Ops::OPManager::Main().Enqueue(
        std::make_shared<Ops::OPChangeHierarchy>(dragged->Node, _oriContainer->Node, holder->Node));
}

void UINodeContainer::Update() {
    if (_state) _state->Update();
}

} // namespace Quorvel::UI
