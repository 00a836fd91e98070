#pragma once
// Pointer events as callbacks, for code that does not want a component class of its own.
// Only the callbacks that are set make the object a handler of that event (so an empty drag
// callback does not take drags from a scroll view above).
#include "engine/ui/EventHandlers.h"

#include <functional>

namespace Engine::UI {

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
public:
    using Callback = std::function<void(PointerEventData&)>;
    Callback onEnter, onExit, onDown, onUp, onClick;

    void OnPointerEnter(PointerEventData& e) override {
        if (onEnter) onEnter(e);
    }
    void OnPointerExit(PointerEventData& e) override {
        if (onExit) onExit(e);
    }
    void OnPointerDown(PointerEventData& e) override {
        if (onDown) onDown(e);
    }
    void OnPointerUp(PointerEventData& e) override {
        if (onUp) onUp(e);
    }
    void OnPointerClick(PointerEventData& e) override {
        if (onClick) onClick(e);
    }
};

// Drag callbacks (handles, splitters, reorder).
class DragTrigger : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    using Callback = std::function<void(PointerEventData&)>;
    Callback onBeginDrag, onDrag, onEndDrag;

    void OnBeginDrag(PointerEventData& e) override {
        if (onBeginDrag) onBeginDrag(e);
    }
    void OnDrag(PointerEventData& e) override {
        if (onDrag) onDrag(e);
    }
    void OnEndDrag(PointerEventData& e) override {
        if (onEndDrag) onEndDrag(e);
    }
};

// Taps, long presses and double taps on the event system's real-time clock. A long press fires
// after `longPressTime` held in place; release, leaving the object or starting a drag before then
// cancels it. After a long press fired, the release is not a tap. A second tap within
// `doubleTapTime` of the first is a double tap (the first tap is still reported as a tap).
class PressGesture : public Behaviour,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerExitHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler {
public:
    float longPressTime = 0.4f;
    float doubleTapTime = 0.5f;
    std::function<void(PointerEventData&)> onTap, onLongPress, onDoubleTap;

    bool LongPressFired() const { return fired_; }
    bool Pending() const { return armed_; }
    void Cancel() { armed_ = false; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override {}
    void OnBeginDrag(PointerEventData& e) override;
    void Update() override;

private:
    bool armed_ = false, fired_ = false;
    double downTime_ = 0, lastTap_ = -1e9;
    PointerEventData press_;
};

} // namespace Engine::UI
