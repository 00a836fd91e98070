#pragma once
// A virtualising tree view: it flattens the expanded part of a tree given by callbacks and lists
// it on a fixed-height RowList, which makes rows only for what the viewport shows and re-binds
// them as it scrolls. Taps select (with the
// input provider's modifier adding to the selection), a second tap opens (double click), the
// arrow expands, and dragging rows drops them before, after or into another row through six
// data callbacks that edit the caller's tree.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"

#include <functional>
#include <set>
#include <vector>

namespace Engine::UI {
class Image;
class Label;
class RawImage;
} // namespace Engine::UI

namespace Quorvel::UI {

class RowList;
class UITreeView;

class UITreeViewRow : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    UITreeView* View = nullptr;
    void* Item = nullptr;
    int Depth = 0;
    bool CanDrop = false;
    Engine::UI::Image* Bkg = nullptr;
    Engine::UI::Image* Arrow = nullptr;
    Engine::UI::Label* Text = nullptr;
    Engine::UI::Image* Icon = nullptr;
    Engine::UI::RawImage* Thumb = nullptr;

    void OnPointerClick(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);
};

class UITreeView : public Widget, public Engine::UI::IScrollHandler {
public:
    using Item = void*;
    enum class EDrop { Before, After, Into };
    struct DropArgs {
        std::vector<Item> dragged;
        Item target = nullptr;
        EDrop position = EDrop::Before;
    };

    static constexpr float RowHeight = 44.0f;
    float Indent = 26.0f;

    // The tree (a null parent means the top level).
    std::function<std::vector<Item>(Item parent)> ChildrenOf;
    std::function<bool(Item)> HasChildren;
    // Row data binding; accepting drops into a row is set on the row.
    std::function<void(UITreeViewRow&)> OnItemDataBinding;
    std::function<void()> OnSelectionChanged;
    std::function<void(Item)> OnItemDoubleClick;
    std::function<void(Item)> OnItemExpanding;
    std::function<void(const DropArgs&)> OnItemDrop;
    // The six drop callbacks of DefaultDrop.
    std::function<Item(Item)> GetParent;
    std::function<void(Item item, Item parent)> SetParent;
    std::function<int(Item parent, Item item)> IndexOf;
    std::function<void(Item parent, Item item)> RemoveItem;
    std::function<void(Item parent, Item item, int index)> InsertItem;
    std::function<void(Item parent, Item item)> AppendItem;
    // The input provider: the modifier that adds taps to the selection.
    std::function<bool()> IsFunctionalButtonPressed;

    static UITreeView* Create(Engine::SceneObject* parent, const std::string& name);

    // Re-reads the tree (after the caller changed it) and re-binds the rows.
    void Refresh();
    void Expand(Item item, bool flag);
    bool IsExpanded(Item item) const { return expanded_.count(item) > 0; }
    // Expands every ancestor, selects the item alone and scrolls it into view.
    void Reveal(Item item);
    void ScrollIntoView(Item item);
    void Select(Item item, bool add);
    void ClearSelection();
    const std::vector<Item>& Selection() const { return selected_; }
    bool IsSelected(Item item) const;
    // The standard drop: moves the dragged items before, after or into the target.
    void DefaultDrop(const DropArgs& args);
    // Forgets a removed item (selection, expansion) and re-reads the tree.
    void RemoveChild(Item parent, Item item);

    float ScrollOffset() const;
    void SetScrollOffset(float offset);
    int VisibleCount() const { return static_cast<int>(flat_.size()); }
    // The rows made so far (only as many as the viewport can show).
    const std::vector<UITreeViewRow*>& Rows() const { return rows_; }
    UITreeViewRow* RowOf(Item item) const;

    void OnScroll(Engine::UI::PointerEventData& e) override;

    // Row events.
    void RowClicked(UITreeViewRow& row, glm::vec2 pos);
    void RowBeginDrag(UITreeViewRow& row);
    void RowDrag(glm::vec2 pos);
    void RowEndDrag(glm::vec2 pos);

private:
    struct Flat {
        Item item;
        int depth;
    };
    void flatten(Item parent, int depth);
    void bindRow(UITreeViewRow& row, int index);
    Engine::SceneObject* makeRow(Engine::SceneObject* list);
    bool dropTarget(glm::vec2 pos, DropArgs& out) const;
    bool isDescendant(Item item, Item of) const;

    RowList* list_ = nullptr;
    Engine::UI::Image* dropMark_ = nullptr;
    std::vector<Flat> flat_;
    std::vector<UITreeViewRow*> rows_;
    std::set<Item> expanded_;
    std::vector<Item> selected_;
    std::vector<Item> dragging_;
    Item lastClicked_ = nullptr;
    double lastClickTime_ = -10.0;
};

} // namespace Quorvel::UI
