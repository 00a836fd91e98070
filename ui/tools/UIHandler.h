#pragma once
// The pooled draggable handle of the canvas tools and the owner side that receives its drags.
// A handle sits at a screen point over the preview; dragging it reports begin, step and end to
// its listener, and (when asked) shows the magnifier at the handle after every step.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"

#include <glm/vec2.hpp>

namespace Engine::UI {
class Image;
}

namespace Quorvel::UI {

class UIHandler;

struct IDragListener {
    virtual ~IDragListener() = default;
    virtual void OnBeginDragHandler(UIHandler& handler, Engine::UI::PointerEventData& e) = 0;
    virtual void OnDragHandler(UIHandler& handler, Engine::UI::PointerEventData& e) = 0;
    virtual void OnEndDragHandler(UIHandler& handler, Engine::UI::PointerEventData& e) = 0;
};

// The screen position of a handle-like widget (the centre of its rectangle) and its placement.
glm::vec2 ScreenPosOf(Widget& w);
void PlaceOnScreen(Widget& w, glm::vec2 screen);
// The magnifier of the editor's viewport at a screen point, and its end.
void ShowToolMagnifier(glm::vec2 screen);
void HideToolMagnifier();

class UIHandler : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    IDragListener* DragListener = nullptr;
    glm::vec2 StartDragPos{0.0f};
    glm::vec2 LocalPos{0.0f};
    Engine::UI::Image* Icon = nullptr;

    void Activate(IDragListener* listener, bool showScreenMagnifier);
    void Deactivate();
    // Local scale clamp(scale, min, 1) x 0.8 on every axis.
    void SetScale(float scale, float min);
    float Scale() const;

    glm::vec2 Position() { return ScreenPosOf(*this); }
    void Place(glm::vec2 screen) { PlaceOnScreen(*this, screen); }

    virtual void OnDrag(Engine::UI::PointerEventData& e);
    virtual void OnPointerDown(Engine::UI::PointerEventData&) {}
    virtual void OnPointerUp(Engine::UI::PointerEventData&) {}
    virtual void OnBeginDrag(Engine::UI::PointerEventData& e);
    virtual void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    bool showScreenMagnifier_ = true;
};

} // namespace Quorvel::UI
