/*
 * Works out what kind of strip box this is, how it looks and what a tap on it does. The kind is
 * not stored: each query derives it from Node, the holder's Node or the strip's root box, so Node
 * and the owner group must be set before anything that depends on the kind, SetState above all.
 * Activate binds a layer and ends in SetState, which picks the colour and the hidden cover. Taps
 * go through Tap, which hands a group's taps to a box inside it and leaves selecting to
 * OPSelectNode, while OPSelect repaints the strip around one selected box.
 */
#include "ui/timeline/layers/UINode.h"

#include "core/Context.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "ops/OPSelectNode.h"
#include "ui/kit/UIStyle.h"
#include "ui/timeline/UITimeEditor.h"
#include "ui/timeline/UITimeEditorItem.h"
#include "ui/timeline/layers/UINodeContainer.h"
#include "ui/timeline/layers/UIPropNode.h"

namespace Quorvel::UI {

using Logic::ENode;

UINode* UINode::Holder() const { return dynamic_cast<UINode*>(OwnerGroup()); }

std::vector<UINode*> UINode::Items() const {
    std::vector<UINode*> out;
    for (GroupItem* i : ItemList())
        if (auto* n = dynamic_cast<UINode*>(i)) out.push_back(n);
    return out;
}

// A head carries the same node as the box holding it. For group G both the group box and its first
// item have Node == G, and this test is what lets IsGroup tell them apart.
bool UINode::IsHead() const {
    const UINode* h = Holder();
    return h && Node && h->Node == Node;
}
bool UINode::IsGroup() const { return Node && Node->IsGroup() && !IsHead(); }
bool UINode::IsTail() const { return Node && Node->Type == ENode::Dummy; }
bool UINode::IsFill() const { return Node && !IsHead() && !IsGroup() && !IsTail(); }
bool UINode::IsRoot() const {
    auto* strip = UINodeContainer::Instance();
    return strip && strip->MyNode == this;
}
bool UINode::HasThumb() const { return IsFill() && !dynamic_cast<Logic::NodeMediaAudio*>(Node.get()); }

UINode* UINode::Head() const {
    const auto items = Items();
    for (UINode* n : items)
        if (n->IsHead()) return n;
    return items.empty() ? nullptr : items.front();
}

UINode* UINode::Tail() const {
    const auto items = Items();
    return items.empty() ? nullptr : items.back();
}

void UINode::OnExpand(bool flag) {
    Expanded = flag;
    RefreshSize();
}

float UINode::Pos1() {
    RefreshCorners();
    return BL().x;
}
float UINode::Pos2() {
    RefreshCorners();
    return BR().x;
}
float UINode::Size1() {
    RefreshCorners();
    return Size().x;
}
float UINode::Size2() {
    RefreshCorners();
    return Size().y;
}

void UINode::Activate(const NodePtr& node) {
    Node = node;
    if (node) Owner()->SetName(node->Name);
    if (!IsRoot()) OnExpand(false);
    SetState(EState::Normal);
}

void UINode::SetState(EState state) {
    if (!Node) {
        Engine::Log::Warning("Node already deleted due to dispatcher..");
        return;
    }
    const UIStyle& style = UIStyle::Instance();
    const int depth = Deepth();
    glm::vec4 c(0.0f);
    // A group at depth 2 takes Bkg(3); below depth 3 groups stay transparent, as do tails and the
    // heads of nested groups, which keep the initial zero colour.
    if (IsRoot()) c = style.Bkg(0);
    else if (IsGroup()) c = depth <= 3 ? style.Bkg(static_cast<float>(depth + 1)) : glm::vec4(0.0f);
    else if (IsFill()) c = glm::vec4(Node->Color.r * 0.5f, Node->Color.g * 0.5f, Node->Color.b * 0.5f, 0.9f);
    else if (IsHead() && Holder() && Holder()->IsRoot()) c = style.Bkg(1);
    curState_ = state;
    if (state == EState::Selected || state == EState::Highlight) {
        // Selection brightens with depth: a box at depth 2 gets Bkg(4) times 1.5.
        c = style.Bkg(4) * (1.0f + 0.25f * static_cast<float>(depth));
        if (state == EState::Highlight && IsTail()) c = style.Bkg(2);
    }
    SetVisual(state == EState::Selected || state == EState::Highlight, c);
    RefreshHided();
}

void UINode::OPSelect(bool) {
    auto* strip = UINodeContainer::Instance();
    if (!strip || !strip->MyNode) return;
    std::vector<GroupItem*> all;
    strip->MyNode->GetItemListRecursive(all);
    for (GroupItem* i : all)
        if (auto* n = dynamic_cast<UINode*>(i); n && n != this && n->Node) n->SetState(EState::Normal);
    SetState(EState::Selected);
    // Opens each collapsed group above the box so the selection is not left inside a closed one;
    // the strip then takes over the new width.
    for (UINode* up = Holder(); up; up = up->Holder())
        if (!up->Expanded) up->OnExpand(true);
    strip->RefreshContent();
}

void UINode::RefreshHided() {
    if (IsGroup()) {
        if (HidedCover) HidedCover->Owner()->SetActive(false);
        // A group shows no cover of its own; its head carries the mark, and the head is no group
        // by IsGroup, so the call ends there.
        if (UINode* h = Head(); h && h != this) h->RefreshHided();
        return;
    }
    if (HidedCover) HidedCover->Owner()->SetActive(Node && Node->Hided);
}

void UINode::OnPointerClick(Engine::UI::PointerEventData& e) { Tap(&e); }

void UINode::Tap(Engine::UI::PointerEventData* e) {
    if (e && e->dragging) return;
    auto* strip = UINodeContainer::Instance();
    if (strip && strip->Dragging()) return;
    const auto ctx = OpenProject::Current().Context;
    if (!Node || !ctx) return;
    if (IsTail()) {
        // The tail's own node is only a placeholder, so the new layer's target is the holder's
        // node, set only when the menu call returns true.
        if (strip && strip->OpenNodeMenu && strip->OpenNodeMenu())
            if (UINode* h = Holder()) ctx->AddForGroup = h->Node;
        return;
    }
    if (e && ctx->TimeEditorOpened) {
        UITimeEditor* editor = UITimeEditor::Instance();
        if (ctx->Node && Node->Parent == ctx->Node.get() && editor) {
            UITimeEditorItem* row = editor->FindItem(Node.get());
            // A row that is already selected falls through, so a second tap on the same layer goes
            // on to the normal selection below.
            if (row && !row->Selected) {
                editor->OnClick(row);
                editor->ReCenter(row);
                return;
            }
        } else if (Node == ctx->Node && ctx->SubNode() != Node) {
            Ops::OPSelectNode(Node).Update();
            return;
        }
    }
    if (IsGroup()) {
        if (!e) return;
        // An open group passes the tap to the item under the pointer; a closed one passes it to
        // its head, which opens the group.
        if (Expanded) {
            const int i = IndexByPos(e->position);
            if (i < 0) return;
            if (auto* item = dynamic_cast<UINode*>(ItemList()[static_cast<size_t>(i)])) item->Tap(e);
        } else if (UINode* h = Head()) {
            h->Tap(e);
        }
        return;
    }
    if (IsHead()) {
        UINode* g = Holder();
        if (g) {
            // The head of the current node toggles its group; the head of another group only opens
            // it, so selecting a group never closes it.
            if (Node == ctx->Node) g->OnExpand(!g->Expanded);
            else g->OnExpand(true);
            if (strip) strip->RefreshContent();
            if (g->State() == EState::Selected) return;
        }
    }
    if (curState_ == EState::Selected) return;
    Ops::OPSelectNode(Node).Update();
}

// With Node null the head, group, tail and fill tests all answer false, and SetState only logs
// until Activate binds a layer again.
void UINode::OnRelease() {
    Node.reset();
    Expanded = false;
}

} // namespace Quorvel::UI
