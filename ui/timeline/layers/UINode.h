#pragma once
// A box of the node strip. A group box holds, in sibling order, its head item (a box of the same
// group), one box per child (the top layer first) and its tail item (the group's shadow node);
// other boxes hold nothing. The box knows its kind from that shape, shows a selection look and
// turns taps into selection, group opening and the new-node menu.
#include "ui/kit/GroupContainer.h"

#include <memory>

namespace Engine::UI {
class Image;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class UINode : public GroupContainer {
public:
    using NodePtr = std::shared_ptr<Logic::Node>;
    enum class EState { Normal = 0, Selected = 1, Highlight = 2, Selected2 = 3 };

    bool Expanded = false;
    NodePtr Node;
    Engine::UI::Image* Image = nullptr;
    Engine::UI::Image* HidedCover = nullptr;

    bool IsHead() const;
    bool IsGroup() const;
    bool IsTail() const;
    bool IsFill() const;
    bool IsRoot() const;
    bool HasThumb() const;
    UINode* Head() const;
    UINode* Tail() const;
    // The box that holds this one, or null for the root box.
    UINode* Holder() const;
    // The child boxes in sibling order (head and tail included).
    std::vector<UINode*> Items() const;
    EState State() const { return curState_; }

    virtual void OnExpand(bool flag);
    float Pos1();
    float Pos2();
    float Size1();
    float Size2();
    virtual void RefreshSize() {}
    virtual void SetPadding() {}
    virtual void SetVisual(bool selected, glm::vec4 color) {}
    virtual void RefreshState() {}
    virtual void Activate(const NodePtr& node);

    void SetState(EState state);
    void OPSelect(bool undo);
    void RefreshHided();
    // A tap; without event data (a long press) group boxes do nothing.
    void Tap(Engine::UI::PointerEventData* e);
    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    void OnRelease() override;

protected:
    EState curState_ = EState::Normal;
};

} // namespace Quorvel::UI
