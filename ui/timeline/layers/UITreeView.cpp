/*
 * Shows a tree as a flat scrolling list of reused rows. Refresh walks the tree through the owner's
 * callbacks, going down into expanded items, and stores the visible items with their depth; the
 * row list then binds rows by index into that store. Rows pass pointer events back to the view,
 * which turns them into expanding, selecting, double clicks or a drag with a drop mark. Selection,
 * expansion and drag state are kept by item, not by row, so they outlast scrolling. After the tree
 * changes, Refresh must run before the rows match it.
 */
#include "ui/timeline/layers/UITreeView.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/kit/RowList.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace Engine::UI;

// ---- row ----

void UITreeViewRow::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

// A release that ends a drag is not counted as a click.
void UITreeViewRow::OnPointerClick(PointerEventData& e) {
    if (!e.dragging && View) View->RowClicked(*this, e.position);
}
void UITreeViewRow::OnBeginDrag(PointerEventData&) {
    if (View) View->RowBeginDrag(*this);
}
void UITreeViewRow::OnDrag(PointerEventData& e) {
    if (View) View->RowDrag(e.position);
}
void UITreeViewRow::OnEndDrag(PointerEventData& e) {
    if (View) View->RowEndDrag(e.position);
}

// ---- view ----

UITreeView* UITreeView::Create(Engine::SceneObject* parent, const std::string& name) {
    Engine::SceneObject* o = CreateUiObject(name, parent);
    auto* bkg = o->AddComponent<Image>();
    bkg->color = UIStyle::Instance().Bkg(0);
    auto* view = o->AddComponent<UITreeView>();
    Engine::SceneObject* vp = CreateUiObject("Viewport", o);
    RectOf(vp)->StretchToParent();
    vp->AddComponent<RectMask2D>();
    view->list_ = vp->AddComponent<RowList>();
    // The last callback clears Item on a released row. Row searches then skip it, and its next
    // bindRow sees a new item and runs OnItemDataBinding.
    view->list_->UseFixedRows(
        RowHeight, [view](Engine::SceneObject* list) { return view->makeRow(list); },
        [view](Engine::SceneObject* row, int index) { view->bindRow(*row->GetComponent<UITreeViewRow>(), index); },
        [](Engine::SceneObject* row) { row->GetComponent<UITreeViewRow>()->Item = nullptr; });
    Engine::SceneObject* mark = CreateUiObject("DropMark", vp);
    view->dropMark_ = mark->AddComponent<Image>();
    view->dropMark_->color = UIStyle::Instance().PaletteColor(0);
    view->dropMark_->raycastTarget = false;
    mark->SetActive(false);
    return view;
}

// Parents come before their children. If A is expanded and holds B, and C follows A, the result is
// A at depth 0, B at 1, C at 0. Items below a collapsed parent are not visited.
void UITreeView::flatten(Item parent, int depth) {
    if (!ChildrenOf) return;
    for (Item i : ChildrenOf(parent)) {
        flat_.push_back({i, depth});
        if (expanded_.count(i) && HasChildren && HasChildren(i)) flatten(i, depth + 1);
    }
}

// flat_ must be complete before SetCount, since bindRow indexes into it.
void UITreeView::Refresh() {
    flat_.clear();
    flatten(nullptr, 0);
    list_->SetCount(static_cast<int>(flat_.size()));
}

// OnItemExpanding runs before the rebuild, so children that a handler adds there already show in
// the new list.
void UITreeView::Expand(Item item, bool flag) {
    if (flag) {
        if (OnItemExpanding) OnItemExpanding(item);
        expanded_.insert(item);
    } else {
        expanded_.erase(item);
    }
    Refresh();
}

// Expands the item's ancestors but not the item itself. Refresh has to come before ScrollIntoView,
// which finds the item by its place in flat_.
void UITreeView::Reveal(Item item) {
    if (!item) return;
    for (Item p = GetParent ? GetParent(item) : nullptr; p; p = GetParent(p)) expanded_.insert(p);
    Refresh();
    selected_ = {item};
    ScrollIntoView(item);
    if (OnSelectionChanged) OnSelectionChanged();
}

// An item under a collapsed parent is not in flat_, and then nothing scrolls.
void UITreeView::ScrollIntoView(Item item) {
    auto it = std::find_if(flat_.begin(), flat_.end(), [item](const Flat& f) { return f.item == item; });
    if (it != flat_.end()) list_->ScrollIntoView(static_cast<int>(it - flat_.begin()));
}

float UITreeView::ScrollOffset() const { return list_->Scroll(); }

void UITreeView::SetScrollOffset(float offset) { list_->SetScroll(offset); }

bool UITreeView::IsSelected(Item item) const {
    return std::find(selected_.begin(), selected_.end(), item) != selected_.end();
}

// With add set, the item is toggled and the rest of the selection stays; otherwise it becomes the
// whole selection. The flat list doesn't change, so a new layout is enough and no Refresh is made.
void UITreeView::Select(Item item, bool add) {
    if (add) {
        auto it = std::find(selected_.begin(), selected_.end(), item);
        if (it != selected_.end()) selected_.erase(it);
        else selected_.push_back(item);
    } else {
        selected_ = {item};
    }
    list_->QueueLayout();
    if (OnSelectionChanged) OnSelectionChanged();
}

void UITreeView::ClearSelection() {
    selected_.clear();
    list_->QueueLayout();
    if (OnSelectionChanged) OnSelectionChanged();
}

// Drops the view's own records of the item. The list is rebuilt from ChildrenOf, so the item must
// be gone from the tree before this call or it is listed again.
void UITreeView::RemoveChild(Item, Item item) {
    std::erase(selected_, item);
    expanded_.erase(item);
    Refresh();
}

// Gives null for an item that has no active row, for instance one scrolled out of view.
UITreeViewRow* UITreeView::RowOf(Item item) const {
    for (UITreeViewRow* r : rows_)
        if (r->Owner()->ActiveSelf() && r->Item == item) return r;
    return nullptr;
}

Engine::SceneObject* UITreeView::makeRow(Engine::SceneObject* list) {
    Engine::SceneObject* o = CreateUiObject("Row", list);
    RectTransform* r = RectOf(o);
    r->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    r->SetPivot(glm::vec2(0.5f, 1.0f));
    r->SetSizeDelta(glm::vec2(0.0f, RowHeight - 2.0f));
    auto* row = o->AddComponent<UITreeViewRow>();
    row->View = this;
    row->Bkg = o->AddComponent<Image>();
    auto part = [&](const char* name, float x, float w) {
        Engine::SceneObject* c = CreateUiObject(name, o);
        RectTransform* cr = RectOf(c);
        cr->SetAnchors(glm::vec2(0.0f, 0.5f), glm::vec2(0.0f, 0.5f));
        cr->SetPivot(glm::vec2(0.0f, 0.5f));
        cr->SetSizeDelta(glm::vec2(w, std::min(w, RowHeight - 10.0f)));
        cr->SetAnchoredPosition(glm::vec2(x, 0.0f));
        return c;
    };
    row->Arrow = part("Arrow", 4.0f, 20.0f)->AddComponent<Image>();
    row->Arrow->SetIcon("SVG/expand");
    row->Arrow->raycastTarget = false;
    row->Icon = part("Icon", 28.0f, 24.0f)->AddComponent<Image>();
    row->Icon->raycastTarget = false;
    row->Icon->preserveAspect = true;
    row->Thumb = part("Thumb", 58.0f, 34.0f)->AddComponent<RawImage>();
    row->Thumb->raycastTarget = false;
    Engine::SceneObject* text = part("Text", 100.0f, 400.0f);
    RectOf(text)->SetSizeDelta(glm::vec2(400.0f, RowHeight - 4.0f));
    row->Text = text->AddComponent<Label>();
    row->Text->fontSize = 17.0f;
    row->Text->wrap = false;
    rows_.push_back(row);
    return o;
}

void UITreeView::bindRow(UITreeViewRow& row, int i) {
    const Flat& f = flat_[static_cast<size_t>(i)];
    // The owner's binding callback runs just when the row gets another item or depth. Indent,
    // arrow and background are set on each bind, so selecting or expanding shows without it.
    const bool rebind = row.Item != f.item || row.Depth != f.depth;
    row.Item = f.item;
    row.Depth = f.depth;
    RectTransform* r = RectOf(row.Owner());
    r->SetOffsetMin(glm::vec2(static_cast<float>(f.depth) * Indent, r->OffsetMin().y));
    r->SetOffsetMax(glm::vec2(0.0f, r->OffsetMax().y));
    const bool children = HasChildren && HasChildren(f.item);
    row.Arrow->Owner()->SetActive(children);
    RectOf(row.Arrow->Owner())->SetLocalZRotation(expanded_.count(f.item) ? -90.0f : 0.0f);
    const UIStyle& style = UIStyle::Instance();
    // Unselected rows alternate between two shades by index: row 0 takes shade 1, row 1 shade 2,
    // row 2 shade 1 again.
    row.Bkg->color = IsSelected(f.item) ? style.Bkg(4) : style.Bkg(static_cast<float>(1 + (i % 2)));
    if (rebind && OnItemDataBinding) OnItemDataBinding(row);
}

void UITreeView::OnScroll(PointerEventData& e) {
    // One wheel unit moves three rows, and a positive delta moves back towards the top.
    SetScrollOffset(ScrollOffset() - e.scrollDelta.y * RowHeight * 3.0f);
    e.Use();
}

// A click on a visible arrow toggles the item and leaves the selection alone. Elsewhere the first
// click selects at once, and a second on the same item within half a second is the double click,
// which doesn't select again.
void UITreeView::RowClicked(UITreeViewRow& row, glm::vec2 pos) {
    Item item = row.Item;
    if (!item) return;
    if (row.Arrow->Owner()->ActiveSelf() && RectOf(row.Arrow->Owner())->ContainsScreenPoint(pos)) {
        Expand(item, !IsExpanded(item));
        return;
    }
    const double now = RealTime();
    if (item == lastClicked_ && now - lastClickTime_ < 0.5) {
        // Puts the last click far in the past, so a quick third click starts a new pair instead of
        // a second double click.
        lastClickTime_ = -10.0;
        if (OnItemDoubleClick) OnItemDoubleClick(item);
        return;
    }
    lastClicked_ = item;
    lastClickTime_ = now;
    Select(item, IsFunctionalButtonPressed && IsFunctionalButtonPressed());
}

// Dragging a selected row takes the whole selection along; dragging any other row takes that row
// alone and leaves the selection as it is.
void UITreeView::RowBeginDrag(UITreeViewRow& row) {
    if (!row.Item) return;
    dragging_ = IsSelected(row.Item) ? selected_ : std::vector<Item>{row.Item};
}

// An item counts as its own descendant, so dropTarget refuses a drop on a dragged item as well as
// below it.
bool UITreeView::isDescendant(Item item, Item of) const {
    for (Item p = item; p; p = GetParent ? GetParent(p) : nullptr)
        if (p == of) return true;
    return false;
}

bool UITreeView::dropTarget(glm::vec2 pos, DropArgs& out) const {
    for (UITreeViewRow* r : rows_) {
        if (!r->Owner()->ActiveSelf() || !r->Item) continue;
        const auto c = RectOf(r->Owner())->WorldCorners();
        if (pos.y < c[0].y || pos.y > c[1].y) continue;
        for (Item d : dragging_)
            if (isDescendant(r->Item, d)) return false;
        // The fraction from the row's top edge down. For a row from y = 100 to 140, a pointer at
        // 135 gives 0.125 and means before, 105 gives 0.875 and means after, and 120 gives 0.5,
        // which is into the row if it has CanDrop, else after. The max keeps a row without height
        // from dividing by zero.
        const float f = (c[1].y - pos.y) / std::max(1.0f, c[1].y - c[0].y);
        out.target = r->Item;
        if (f < 0.25f) out.position = EDrop::Before;
        else if (f > 0.75f) out.position = EDrop::After;
        else out.position = r->CanDrop ? EDrop::Into : (f < 0.5f ? EDrop::Before : EDrop::After);
        out.dragged = dragging_;
        return true;
    }
    return false;
}

void UITreeView::RowDrag(glm::vec2 pos) {
    if (dragging_.empty()) return;
    DropArgs a;
    const bool ok = dropTarget(pos, a);
    dropMark_->Owner()->SetActive(ok);
    if (!ok) return;
    UITreeViewRow* row = RowOf(a.target);
    if (!row) return;
    RectTransform* m = RectOf(dropMark_->Owner());
    RectTransform* rr = RectOf(row->Owner());
    m->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    m->SetPivot(glm::vec2(0.5f, 0.5f));
    // Rows are anchored and pivoted at their top, so this is the row's upper edge; lower places
    // are found by subtracting.
    const float top = rr->AnchoredPosition().y;
    const float h = a.position == EDrop::Into ? RowHeight - 6.0f : 4.0f;
    const float y = a.position == EDrop::Before  ? top
                    : a.position == EDrop::After ? top - RowHeight
                                                 : top - RowHeight / 2;
    // Narrowing the mark by the indent and shifting its centre by half of that moves the left edge
    // alone: at depth 2 it starts two indents in, while the right edge stays put.
    m->SetSizeDelta(glm::vec2(-static_cast<float>(row->Depth) * Indent, h));
    m->SetAnchoredPosition(glm::vec2(static_cast<float>(row->Depth) * Indent * 0.5f, y));
    dropMark_->color = a.position == EDrop::Into
                           ? glm::vec4(UIStyle::Instance().PaletteColor(0).r, UIStyle::Instance().PaletteColor(0).g,
                                       UIStyle::Instance().PaletteColor(0).b, 0.35f)
                           : UIStyle::Instance().PaletteColor(0);
    dropMark_->Owner()->SetAsLastSibling();
}

void UITreeView::RowEndDrag(glm::vec2 pos) {
    dropMark_->Owner()->SetActive(false);
    if (dragging_.empty()) return;
    DropArgs a;
    const bool ok = dropTarget(pos, a);
    // Cleared after dropTarget has copied the items into the result, and before the early returns,
    // so a refused drop ends the drag too.
    dragging_.clear();
    if (!ok || !a.target) return;
    if (std::find(a.dragged.begin(), a.dragged.end(), a.target) != a.dragged.end()) return;
    if (OnItemDrop) OnItemDrop(a);
}

// Does nothing unless all six callbacks it checks are set. The owner calls it to carry out a drop
// with plain remove and insert steps.
void UITreeView::DefaultDrop(const DropArgs& a) {
    if (!GetParent || !SetParent || !IndexOf || !RemoveItem || !InsertItem || !AppendItem) return;
    Item anchor = a.target; // "after" keeps the dragged items in their order
    for (Item d : a.dragged) {
        // Removal comes before the index lookup, so the index fits the list without the item.
        // Moving A after C in A, B, C leaves B, C; C is at 1, A goes in at 2, and the result is B,
        // C, A.
        RemoveItem(GetParent(d), d);
        if (a.position == EDrop::Into) {
            AppendItem(a.target, d);
            SetParent(d, a.target);
            // The target is expanded so that the dropped items show after the Refresh.
            expanded_.insert(a.target);
            continue;
        }
        Item parent = GetParent(a.target);
        // Each item goes right in front of the target, behind those inserted before it, so the
        // dragged order holds here without moving the anchor.
        if (a.position == EDrop::Before) {
            InsertItem(parent, d, IndexOf(parent, a.target));
        } else {
            InsertItem(parent, d, IndexOf(parent, anchor) + 1);
            anchor = d;
        }
        SetParent(d, parent);
    }
    Refresh();
}

} // namespace Quorvel::UI
