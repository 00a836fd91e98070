/*
 * Keeps an editable mirror of the project's layer tree and shows it in a tree view that works
 * through callbacks. Opening builds two mirrors: one to work on and one kept as the starting
 * state. A drop, a delete or a new group first pushes a clone of the working mirror onto the undo
 * stack, then changes the mirror. Closing with saving on queues a single operation if the two
 * arrangements differ; otherwise it just selects the picked layer. Wherever a parent is passed to
 * or from the view, null stands for the root.
 */
#include "ui/timeline/layers/UILayerManager.h"

#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiControls.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "ops/OPLayerManager.h"
#include "ops/OPManager.h"
#include "ops/OPSelectNode.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/SafeInsets.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/timeline/LayerName.h"
#include "ui/timeline/layers/UITreeView.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace Engine::UI;
using Logic::Node;
using Logic::NodeGroup;

int UILayerManager::SelectionMode = 0;

namespace {
// The view handles items as untyped pointers. The ones it gets from the callbacks in bind() are
// DataItem pointers, which is what this cast relies on.
DataItem* asItem(void* p) { return static_cast<DataItem*>(p); }
constexpr float BarHeight = 64.0f;
} // namespace

UILayerManager* UILayerManager::Create(Engine::SceneObject* overlay) {
    Engine::SceneObject* o = CreateUiObject("LayerManager", overlay);
    RectTransform* r = RectOf(o);
    r->SetAnchors(glm::vec2(0.5f, 0.05f), glm::vec2(0.5f, 0.95f));
    r->SetSizeDelta(glm::vec2(760.0f, 0.0f));
    SafeInsets::Keep(r, SafeInsets::kTop | SafeInsets::kBottom | SafeInsets::kLeft);
    auto* m = o->AddComponent<UILayerManager>();
    o->AddComponent<Image>()->color = UIStyle::Instance().Bkg(1);
    Engine::SceneObject* bar = CreateUiObject("Bar", o);
    RectTransform* br = RectOf(bar);
    br->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    br->SetPivot(glm::vec2(0.5f, 1.0f));
    br->SetSizeDelta(glm::vec2(0.0f, BarHeight));
    const float icon = 48.0f;
    // Running left edge: each button advances it by 48 + 8, so the five sit at 8, 64, 120, 176 and
    // 232. It ends at 288, which puts the name at 296.
    float x = 8.0f;
    auto button = [&](const char* name, const char* svg, std::function<void()> cb) {
        Button* b = ShellWidgets::IconButton(bar, name, svg, icon, std::move(cb));
        ShellWidgets::PlaceH(b->Owner(), x, icon, icon);
        x += icon + 8.0f;
        // Returns the icon's image rather than the button, so that RefreshToolBar can tint it.
        // Null if the button has no child called "Icon".
        for (Engine::SceneObject* c : b->Owner()->Children())
            if (c->Name() == "Icon") return c->GetComponent<Image>();
        return static_cast<Image*>(nullptr);
    };
    button("Close", "SVG/close", [m] { m->Deactivate(); });
    m->UndoIcon = button("Undo", "SVG/undo", [m] { m->Undo(); });
    button("NewGroup", "SVG/group", [m] { m->NewGroup(); });
    m->DeleteIcon = button("Delete", "SVG/delete", [m] { m->Delete(); });
    button("Rename", "SVG/edit", [m] { m->OnReName(); });
    Button* multi = UiControls::CreateButton(bar, "MultiSelection", "");
    ShellWidgets::PlaceH(multi->Owner(), -8.0f, 170.0f, 40.0f);
    multi->onClick.AddListener([m] { m->OnSelectionMode(); });
    for (Engine::SceneObject* c : multi->Owner()->Children())
        if (auto* l = c->GetComponent<Label>()) m->MultiSelection = l;
    m->Name = ShellWidgets::Text(bar, "Name", "", 17.0f);
    ShellWidgets::PlaceH(m->Name->Owner(), x + 8.0f, 220.0f, 40.0f);
    m->NameInputField = UiControls::CreateInputField(bar, "NameInput");
    // Same place and size as the name label, so renaming appears to edit the label where it
    // stands.
    ShellWidgets::PlaceH(m->NameInputField->Owner(), x + 8.0f, 220.0f, 40.0f);
    m->NameInputField->onEndEdit.AddListener([m](const std::string& v) {
        // OnReNamed hides the field when it is done, so an end-edit that arrives while the field
        // is hidden is ignored.
        if (m->NameInputField->Owner()->ActiveSelf()) m->OnReNamed(v);
    });
    m->NameInputField->Owner()->SetActive(false);
    m->TreeView = UITreeView::Create(o, "TreeView");
    RectOf(m->TreeView->Owner())->StretchToParent(glm::vec2(0.0f), glm::vec2(0.0f, -BarHeight));
    o->SetActive(false);
    return m;
}

bool UILayerManager::IsOpen() const { return Owner()->ActiveSelf(); }

std::vector<DataItem::ItemPtr>& UILayerManager::ChildrenOf(DataItem* parent) {
    return parent ? parent->Children : root_->Children;
}

DataItem* UILayerManager::parentOf(DataItem* item) const {
    // Top-level items do point at the root mirror, but the view must see them as having no parent.
    // ChildrenOf turns that null back into the root's list.
    return item && item->Parent && item->Parent != root_.get() ? item->Parent : nullptr;
}

DataItem* UILayerManager::SelectedItem() const {
    const auto& sel = TreeView->Selection();
    // With several items selected, the last one in the selection list supplies the name shown, the
    // rename target and the place for a new group.
    return sel.empty() ? nullptr : asItem(sel.back());
}

// The callbacks read root_ when they are called, not when they are bound, so Undo can swap the
// mirror without binding again.
void UILayerManager::bind() {
    UITreeView* v = TreeView;
    UILayerManager* m = this;
    v->ChildrenOf = [m](void* parent) {
        std::vector<void*> out;
        for (auto& c : m->ChildrenOf(asItem(parent))) out.push_back(c.get());
        return out;
    };
    v->HasChildren = [](void* i) { return !asItem(i)->Children.empty(); };
    v->OnItemDataBinding = [](UITreeViewRow& row) {
        DataItem* item = asItem(row.Item);
        const auto& n = item->Node;
        row.CanDrop = n && std::dynamic_pointer_cast<NodeGroup>(n) != nullptr;
        row.Text->SetText(n ? LayerLabel(*n) : "");
        row.Icon->SetIcon(n ? UIStyle::LoadNodeIcon(n.get()) : "");
        // Groups and audio layers show only their icon. The texture is set to null for them, so
        // the row holds no picture.
        const bool thumb = n && !n->IsGroup() && !dynamic_cast<Logic::NodeMediaAudio*>(n.get());
        row.Thumb->Owner()->SetActive(thumb);
        row.Thumb->texture = thumb ? n->UIRT : nullptr;
    };
    v->OnSelectionChanged = [m] { m->RefreshToolBar(); };
    v->OnItemDoubleClick = [m](void*) { m->Deactivate(); };
    v->OnItemDrop = [m](const UITreeView::DropArgs& a) {
        if (!a.target) return;
        m->changed_ = true;
        // The snapshot has to be taken before the drop moves anything; taken afterwards, it would
        // make Undo restore the moved layout.
        m->Record();
        m->TreeView->DefaultDrop(a);
        m->RefreshToolBar();
    };
    v->GetParent = [m](void* i) -> void* { return m->parentOf(asItem(i)); };
    // The inverse of parentOf: null is stored as the root mirror, because parentOf and NewGroup
    // expect a top-level item to point there.
    v->SetParent = [m](void* i, void* p) { asItem(i)->Parent = p ? asItem(p) : m->root_.get(); };
    v->IndexOf = [m](void* p, void* i) {
        DataItem* parent = p ? asItem(p) : m->root_.get();
        return parent->IndexOf(asItem(i));
    };
    // A removed item is held until it is inserted again.
    v->RemoveItem = [m](void* p, void* i) {
        auto& list = m->ChildrenOf(asItem(p));
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == i) {
                // The copy must come before the erase, which drops the list's own reference and
                // could destroy the item with its subtree.
                m->held_[i] = *it;
                list.erase(it);
                return;
            }
    };
    v->InsertItem = [m](void* p, void* i, int index) {
        auto& list = m->ChildrenOf(asItem(p));
        // Out-of-range positions go to the nearest end: in a list of four, -1 becomes 0 and 9
        // becomes 4, which appends.
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        if (auto held = m->heldItem(i)) list.insert(list.begin() + index, held);
    };
    v->AppendItem = [m](void* p, void* i) {
        if (auto held = m->heldItem(i)) m->ChildrenOf(asItem(p)).push_back(held);
    };
    v->IsFunctionalButtonPressed = [] {
        auto& in = EventSystem::Current()->InputSource();
        if (Env::IsPC() || Env::IsWindows())
            if (in.Key(Engine::Key::LeftControl) || in.Key(Engine::Key::RightControl)) return true;
        // Without a Ctrl key, multi-selection mode acts as if the modifier were held down.
        return SelectionMode == 1;
    };
}

DataItem::ItemPtr UILayerManager::heldItem(void* i) {
    // Hands the item over and forgets it, so inserting the same pointer again without a new
    // removal finds nothing and does nothing.
    auto it = held_.find(i);
    if (it == held_.end()) return nullptr;
    DataItem::ItemPtr item = it->second;
    held_.erase(it);
    return item;
}

void UILayerManager::Activate() {
    undoStack_.clear();
    Owner()->SetActive(true);
    Owner()->SetAsLastSibling();
    NameInputField->Owner()->SetActive(false);
    bind();
    const auto root = OpenProject::Current().Root;
    // Two separate mirrors are needed: edits change the items of root_ in place, while rootOri_
    // must stay as opened to serve as the "before" side on closing.
    root_ = DataItem::From(root);
    rootOri_ = DataItem::From(root);
    changed_ = false;
    TreeView->ClearSelection();
    TreeView->SetScrollOffset(0.0f);
    TreeView->Refresh();
    const auto ctx = OpenProject::Current().Context;
    if (ctx)
        if (DataItem* item = root_->Find(ctx->SubNode().get())) TreeView->Reveal(item);
    RefreshToolBar();
}

void UILayerManager::RefreshToolBar() {
    // The label names what a tap on the button will do, not the current mode.
    if (SelectionMode == 1) MultiSelection->SetText(Extension::LocString("_cancel"));
    else if (SelectionMode == 0) MultiSelection->SetText(Extension::LocString("_multi_selection"));
    DataItem* sel = SelectedItem();
    DeleteIcon->color = sel ? glm::vec4(1.0f) : glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
    Name->SetText(sel && sel->Node ? sel->Node->Name : "");
    const float x = undoStack_.empty() ? 0.5f : 1.0f;
    UndoIcon->color = glm::vec4(x, x, x, 1.0f);
}

void UILayerManager::OnSelectionMode() {
    SelectionMode = SelectionMode == 0 ? 1 : 0;
    RefreshToolBar();
}

void UILayerManager::Record() {
    DataItem::ItemPtr copy = root_->Clone();
    DataItem* sel = SelectedItem();
    // The selection is looked up again in the clone, because Undo makes that clone the working
    // mirror and the current item would not belong to it. Null when nothing is selected.
    undoStack_.emplace_back(copy, sel && sel->Node ? copy->Find(sel->Node.get()) : nullptr);
    RefreshToolBar();
}

void UILayerManager::Undo() {
    if (undoStack_.empty()) return;
    UILayerOperation op = std::move(undoStack_.back());
    undoStack_.pop_back();
    // After a drop and a delete, one undo brings back the tree as the drop left it. The replaced
    // mirror is not kept, so there is no redo. changed_ stays true, which is why closing also
    // compares arrangements.
    root_ = op.Root;
    TreeView->ClearSelection();
    TreeView->Refresh();
    if (op.Selection) TreeView->Reveal(op.Selection);
    RefreshToolBar();
}

void UILayerManager::Delete() {
    if (TreeView->Selection().empty()) return;
    changed_ = true;
    Record();
    // A copy, so the loop does not run over the view's own list while rows are being removed.
    const std::vector<void*> selection = TreeView->Selection();
    for (void* i : selection) {
        DataItem* item = asItem(i);
        auto& list = ChildrenOf(parentOf(item));
        std::erase_if(list, [item](const DataItem::ItemPtr& c) { return c.get() == item; });
        TreeView->RemoveChild(parentOf(item), item);
    }
    TreeView->ClearSelection();
    RefreshToolBar();
}

void UILayerManager::NewGroup() {
    changed_ = true;
    auto group = Node::New<NodeGroup>(Logic::ENode::Normal);
    group->Name = Extension::LocString("_group");
    group->SetTimeLinePos(0.0f);
    group->ResetRT(false);
    auto item = std::make_shared<DataItem>(group);
    Record();
    if (DataItem* sel = SelectedItem()) {
        DataItem* parent = sel->Parent ? sel->Parent : root_.get();
        auto& list = parent->Children;
        // Children are listed top layer first, so the group lands directly above the selected
        // layer: with B selected, A B C becomes A G B C.
        const int index = std::max(0, parent->IndexOf(sel));
        list.insert(list.begin() + index, item);
        item->Parent = parent;
        group->Parent = parent->Node.get();
    } else {
        // With nothing selected, the end of the list makes the group the bottom layer of the root.
        root_->Children.push_back(item);
        item->Parent = root_.get();
    }
    TreeView->Refresh();
    RefreshToolBar();
}

void UILayerManager::OnReName() {
    if (!SelectedItem()) return;
    NameInputField->Owner()->SetActive(true);
    NameInputField->SetTextWithoutNotify(Name->Text());
    NameInputField->ActivateInputField();
}

void UILayerManager::OnReNamed(const std::string& v) {
    DataItem* sel = SelectedItem();
    if (!sel || !sel->Node) return;
    Name->SetText(v);
    // Writes straight to the live layer, not to the mirror. The name therefore stays even when
    // closing without saving, and this panel's Undo does not bring the old one back.
    sel->Node->Name = v;
    TreeView->Refresh();
    if (UITreeViewRow* row = TreeView->RowOf(sel)) row->Text->SetText(v);
    NameInputField->Owner()->SetActive(false);
}

void UILayerManager::_Deactivate(bool save) {
    SelectionMode = 0;
    Owner()->SetActive(false);
    // Must be read before the mirrors are released below, since the selection points into root_.
    DataItem* sel = SelectedItem();
    const auto ctx = OpenProject::Current().Context;
    // Edits that were all undone leave the project and its history as they are.
    if (save && changed_ && !root_->SameArrangement(*rootOri_)) {
        auto select = sel && sel->Node ? sel->Node : (ctx ? ctx->SubNode() : nullptr);
        Ops::OPManager::Main().Enqueue(
            std::make_shared<Ops::OPLayerManager>(select, rootOri_->ToLayerTree(), root_->ToLayerTree()));
    } else if (sel && sel->Node) {
        // Reached when there is no arrangement to apply, and also when closing without saving. The
        // weak reference keeps a waiting choice from holding the layer alive; if the layer or the
        // project is gone by then, nothing is selected.
        std::weak_ptr<Node> pick = sel->Node;
        auto choose = [pick] {
            if (auto n = pick.lock(); n && OpenProject::Current().Root) Ops::OPSelectNode(n).Update();
        };
        if (auto* d = Dispatcher::Main()) d->Enqueue(choose, 5);
        else choose();
    }
    root_.reset();
    rootOri_.reset();
    undoStack_.clear();
    TreeView->ClearSelection();
}

} // namespace Quorvel::UI
