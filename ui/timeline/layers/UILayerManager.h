#pragma once
// The layer manager: the whole layer tree as an indented list in which layers are dragged before,
// after or into groups, new groups made, layers deleted (several at once in multi-selection) and
// renamed. It edits a mirror of the tree with an undo of its own; closing applies every
// structural change as one undoable operation, or only selects the picked layer.
#include "ui/kit/Widget.h"
#include "ui/timeline/layers/DataItem.h"

#include <map>
#include <memory>
#include <vector>

namespace Engine::UI {
class Image;
class Label;
class InputField;
} // namespace Engine::UI

namespace Quorvel::UI {

class UITreeView;

struct UILayerOperation {
    DataItem::ItemPtr Root;
    DataItem* Selection = nullptr;
    UILayerOperation(DataItem::ItemPtr r, DataItem* s) : Root(std::move(r)), Selection(s) {}
};

class UILayerManager : public Widget {
public:
    UITreeView* TreeView = nullptr;
    Engine::UI::Label* MultiSelection = nullptr;
    Engine::UI::Image* DeleteIcon = nullptr;
    Engine::UI::InputField* NameInputField = nullptr;
    Engine::UI::Label* Name = nullptr;
    Engine::UI::Image* UndoIcon = nullptr;

    // 0 single selection, 1 multi-selection (taps add), 2 the second modifier held.
    static int SelectionMode;

    // Made hidden under `overlay` (the overlay canvas), by the editor root that opens it.
    static UILayerManager* Create(Engine::SceneObject* overlay);

    void Activate();
    void Deactivate() { _Deactivate(true); }
    void _Deactivate(bool save);
    bool IsOpen() const;
    void Undo();
    void OnSelectionMode();
    void NewGroup();
    void Delete();
    void OnReName();
    void OnReNamed(const std::string& v);
    std::vector<DataItem::ItemPtr>& ChildrenOf(DataItem* parent);

    DataItem* WorkingRoot() const { return root_.get(); }
    bool Changed() const { return changed_; }
    size_t UndoDepth() const { return undoStack_.size(); }
    DataItem* SelectedItem() const;

private:
    void bind();
    void RefreshToolBar();
    void Record();
    void reveal(DataItem* item);
    DataItem* parentOf(DataItem* item) const;
    DataItem::ItemPtr heldItem(void* item);

    bool changed_ = false;
    std::vector<UILayerOperation> undoStack_;
    DataItem::ItemPtr root_;
    DataItem::ItemPtr rootOri_;
    std::map<void*, DataItem::ItemPtr> held_;
};

} // namespace Quorvel::UI
