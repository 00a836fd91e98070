#pragma once
// The pooled draggable handle of the canvas tools. A handle sits at a screen point over the
// preview; its press-drag's drag gestures (begin, each move, end) go to the drags its tool gave
// it, and (when asked) the magnifier shows at the handle after every move.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/PressDrag.h"
#include "ui/kit/Widget.h"

#include <glm/vec2.hpp>

namespace Engine::UI {
class Image;
}

namespace Quorvel::UI {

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
    // What its tool does on the drag gestures; an empty one does nothing.
    struct Drags {
        PressDrag::Pointer begin, step, end;
    };
    glm::vec2 StartDragPos{0.0f};
    glm::vec2 LocalPos{0.0f};
    Engine::UI::Image* Icon = nullptr;

    // Shows the handle, its drags doing `drags` (none: a handle that only marks a point).
    void Activate(Drags drags, bool showScreenMagnifier);
    // The same, the drags going to `tool`'s OnBeginDragHandler, OnDragHandler and OnEndDragHandler
    // with this handle.
    template <class Tool>
    void Activate(Tool* tool, bool showScreenMagnifier) {
        using Event = Engine::UI::PointerEventData;
        Activate(Drags{[tool, this](Event& e) { tool->OnBeginDragHandler(*this, e); },
                       [tool, this](Event& e) { tool->OnDragHandler(*this, e); },
                       [tool, this](Event& e) { tool->OnEndDragHandler(*this, e); }},
                 showScreenMagnifier);
    }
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
    Drags drags_;
    bool showScreenMagnifier_ = true;
};

} // namespace Quorvel::UI
