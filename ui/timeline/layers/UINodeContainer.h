#pragma once
// The node strip: the layer tree of the project root as nested boxes in a horizontal scroll.
// Structural operations call back into it to add, remove and rebuild boxes; a long press on a
// box drags it live among its siblings or into and out of groups, committed on release as one
// hierarchy-change operation.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace Quorvel {
class StateProcess;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class TimeScroll;
class UINode;
class UIPropNode;
class GroupItem;

class UINodeContainer : public Widget, public Engine::UI::IScrollHandler {
public:
    using NodePtr = std::shared_ptr<Logic::Node>;

    TimeScroll* Scroll = nullptr;
    UIPropNode* MyNode = nullptr;
    // The new-layer menu the tail box opens, true when it opened: the editor root hands it as it
    // builds the strip.
    std::function<bool()> OpenNodeMenu;

    static UINodeContainer* Instance();

    virtual float GetNormalizedPosition() const;
    virtual void SetNormalizedPosition(float x);
    virtual float GetScreenPos() const;
    virtual void Activate();
    void Show(bool flag);
    // The wheel scrolls the strip along its boxes (down or right towards the last ones).
    void OnScroll(Engine::UI::PointerEventData& e) override;

    UIPropNode* OPNewNode(const NodePtr& parent, const NodePtr& node, int index);
    bool OPDeleteNode(const NodePtr& node);
    void OPReorder(const NodePtr& node);
    // After an edit, undo or redo: the boxes follow the tree by adding, removing and re-ordering
    // boxes where the tree changed, without rebuilding the rest. True when anything changed.
    bool SyncWithTree();
    UIPropNode* FindByNode(const Logic::Node* node) const;
    void RefershAllIcons();
    // Every box's label read again (a text layer's box shows its text).
    void RefreshAllNames();
    void ReCenter(GroupItem* item);
    // The group's placeholder box node (kept per group for the open project).
    NodePtr CreateShadowNode(const NodePtr& group);
    void ResetNode(UIPropNode* g, const NodePtr& node);
    // The root box's scroll content follows the root box's width.
    void RefreshContent();

    // Drag of a box.
    void BeginReorder(UIPropNode* item);
    void SetCurContainer(UIPropNode* gc);
    bool Dragging() const;
    UIPropNode* CurContainer() const { return curContainer_; }

    void Update() override;
    void OnDestroy() override;

protected:
    void build(Engine::SceneObject* region);

private:
    void forEachBox(const std::function<void(UIPropNode&)>& fn) const;
    bool syncGroup(UIPropNode* box);
    UIPropNode* insertBox(UIPropNode* parentBox, const NodePtr& node, int index);
    std::string _Reorder();
    // Index of the item under the pointer, the fraction across it and the overflow (-1, 0, +1).
    bool GetCurSegPos(int& index, float& f, int& overflow) const;
    void MoveInHierarchy(int tarIndex);
    void ChangeHierarchy(UIPropNode* target, int dir);
    void EndReorder();
    void RefreshTempItem();

    // Each group's placeholder, kept with the group it was made for (held weakly, so a closed
    // project's groups are never reached through it).
    struct Shadow {
        std::weak_ptr<Logic::Node> group;
        NodePtr node;
    };
    std::map<int, Shadow> shadowNodes_;
    std::unique_ptr<StateProcess> state_;
    float viewLeft_ = 0.0f, viewRight_ = 0.0f;
    UIPropNode* curContainer_ = nullptr;
    UIPropNode* reorderItem_ = nullptr;
    UIPropNode* oriContainer_ = nullptr;
    UIPropNode* tempItem_ = nullptr;
    float lastChangePos_ = 0.0f;
    bool buttonWasDown_ = false;
};

} // namespace Quorvel::UI
