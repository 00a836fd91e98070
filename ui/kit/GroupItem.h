#pragma once
// A widget that can be selected inside a list (its owner container runs the selection) and that
// turns the toolkit's pointer events into click, double-click (0.5 s) and long-press (0.4 s)
// callbacks on the real-time clock.
#include "engine/scene/Handle.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiPool.h"
#include "ui/kit/PressDrag.h"
#include "ui/kit/Widget.h"

namespace Quorvel::UI {

class GroupContainer;

// Its gestures come from the PressDrag it adds to its object when created.
class GroupItem : public Widget, public Engine::UI::IPoolable {
public:
    static constexpr double DoubleClickTime = 0.5;

    // The container that created the item, or null (`Owner` of the item; Owner() is its object).
    GroupContainer* OwnerGroup() const;
    void SetOwnerGroup(GroupContainer* owner);

    bool Selected = false;

    // Its sibling index: its position and visual order in the list.
    int Index() const;
    // The top-most container above it (itself when it has no owner and is a container).
    GroupContainer* RootGroup();
    int Deepth() const;

    virtual void Select(bool flag) {}
    virtual void OnPointerClick(Engine::UI::PointerEventData& e);
    virtual void OnDoubleClicked() {}
    // A press arms the long press; a release or exit disarms it.
    virtual void OnPointerDown(Engine::UI::PointerEventData& e);
    virtual void OnPointerUp(Engine::UI::PointerEventData& e);
    virtual void OnPointerExit(Engine::UI::PointerEventData& e);
    virtual void OnLongPress() { inLongPress_ = true; }
    virtual void ShowReorder(bool flag) {}
    void OnRelease() override {}

    bool InLongPress() const { return inLongPress_; }
    bool LongPressPending() const { return press_ && press_->LongPressPending(); }

    void Awake() override;
    void OnDisable() override;

protected:
    bool inLongPress_ = false;
    double lastClickTime_ = 0;
    float holdTime_ = 0.4f;

private:
    Engine::Handle<GroupContainer> owner_;
    PressDrag* press_ = nullptr;
};

} // namespace Quorvel::UI
