#pragma once
// A widget that can be selected inside a list (its owner container runs the selection) and that
// turns the toolkit's pointer events into click, double-click (0.5 s) and long-press (0.4 s)
// callbacks on the real-time clock.
#include "engine/scene/Handle.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiPool.h"
#include "ui/kit/Widget.h"

namespace Quorvel::UI {

class GroupContainer;

class GroupItem : public Widget,
                  public Engine::UI::IPointerClickHandler,
                  public Engine::UI::IPointerDownHandler,
                  public Engine::UI::IPointerUpHandler,
                  public Engine::UI::IPointerExitHandler,
                  public Engine::UI::IPoolable {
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
    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    virtual void OnDoubleClicked() {}
    void OnPointerDown(Engine::UI::PointerEventData& e) override;
    void OnPointerUp(Engine::UI::PointerEventData& e) override;
    void OnPointerExit(Engine::UI::PointerEventData& e) override;
    virtual void OnLongPress() { inLongPress_ = true; }
    virtual void ShowReorder(bool flag) {}
    void OnRelease() override {}

    bool InLongPress() const { return inLongPress_; }
    bool LongPressPending() const { return longPressDue_ >= 0; }

    void Update() override;
    void OnDisable() override;

protected:
    bool inLongPress_ = false;
    double lastClickTime_ = 0;
    float holdTime_ = 0.4f;

private:
    Engine::Handle<GroupContainer> owner_;
    double longPressDue_ = -1; // real time the scheduled long press fires, -1 when none
};

} // namespace Quorvel::UI
