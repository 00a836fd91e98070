#pragma once
// Zoom and pan of the viewport on the desktop: the mouse wheel zooms about the pointer, the
// right or middle button drags the picture. While a gesture runs a blocker with a "zooming"
// label and a reset button lies over the view so the tools underneath get nothing; it goes
// one second after the last step (or on a tap of its reset button).
#include "engine/ui/EventHandlers.h"
#include "engine/scene/Component.h"

namespace Engine::UI {
class Label;
}

namespace Quorvel::UI {

class UIViewport;

class UIZoom : public Engine::Behaviour,
               public Engine::UI::IScrollHandler,
               public Engine::UI::IBeginDragHandler,
               public Engine::UI::IDragHandler,
               public Engine::UI::IEndDragHandler {
public:
    enum class ERect { None = 0, View = 1, TimeLine = 2, TimeEditor = 3, Curve = 4 };

    // Builds the blocker over `viewRegion`; `viewport` is the view's viewport.
    void Build(Engine::SceneObject* viewRegion, UIViewport* viewport);

    bool IsZooming() const;
    void DisableBlocker();
    void OnReset();
    ERect CurRect() const { return curRect_; }

    void OnScroll(Engine::UI::PointerEventData& e) override;
    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;
    void Update() override;

private:
    bool panButton(const Engine::UI::PointerEventData& e) const;
    ERect hitTest(glm::vec2 p) const;
    void enableBlocker();

    Engine::SceneObject* _view = nullptr;
    UIViewport* viewport_ = nullptr;
    Engine::SceneObject* Blocker = nullptr;
    Engine::UI::Label* Text = nullptr;
    ERect curRect_ = ERect::None;
    glm::vec2 lastPos_{0.0f};
    bool panning_ = false;
    double blockerTime_ = 0.0;
};

} // namespace Quorvel::UI
