#pragma once
// Zoom and pan of the viewport: the mouse wheel zooms about the pointer, the right or middle
// button drags the picture; two fingers pinch to zoom or move together to pan, one finger pans
// while the blocker shows and a short tap dismisses it. While a gesture runs a blocker with a "zooming"
// label and a reset button lies over the view so the tools underneath get nothing; it goes
// one second after the last step (or on a tap of its reset button).
#include "engine/ui/EventHandlers.h"
#include "engine/input/Input.h"
#include "engine/scene/Component.h"

#include <vector>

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

    // Two finger moves of `d1` and `d2` at 70 degrees or more to each other are a pinch; smaller
    // angles, or one finger still, are a pan.
    static bool IsPinch(glm::vec2 d1, glm::vec2 d2);

private:
    bool panButton(const Engine::UI::PointerEventData& e) const;
    void touchRules();
    void twoTouches(const std::vector<Engine::Touch>& touches);
    void oneTouch(const Engine::Touch& touch);
    ERect hitTest(glm::vec2 p) const;
    void enableBlocker();

    Engine::SceneObject* view_ = nullptr;
    UIViewport* viewport_ = nullptr;
    Engine::SceneObject* blocker_ = nullptr;
    Engine::UI::Label* text_ = nullptr;
    ERect curRect_ = ERect::None;
    glm::vec2 lastPos_{0.0f};
    bool panning_ = false;
    double blockerTime_ = 0.0;
    glm::vec2 startDir_{0.0f};
    float startViewZoom_ = 1.0f;
    double clickTime_ = -1.0;
};

} // namespace Quorvel::UI
