/*
 * Places widgets by the centre of their screen rectangle and passes a handle's drag gestures to
 * functions supplied by its tool. Activate stores those functions and shows the object; each
 * gesture then runs the matching one if it is set. The magnifier is shown after the step function
 * has run, so it uses the position that function left, and without a shown view container its
 * calls do nothing.
 */
#include "ui/tools/UIHandler.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIViewport.h"

#include <algorithm>
#include <utility>

namespace Quorvel::UI {

glm::vec2 ScreenPosOf(Widget& w) {
    const auto c = Engine::UI::RectOf(w.Owner())->WorldCorners();
    // Corners 0 and 2 are diagonal opposites, so their mean is the centre even when rotated: (10,
    // 10) and (30, 50) give (20, 30).
    return (glm::vec2(c[0]) + glm::vec2(c[2])) * 0.5f;
}

void PlaceOnScreen(Widget& w, glm::vec2 screen) {
    PlaceAtScreen(Engine::UI::RectOf(w.Owner()), screen);
    Engine::UI::Canvas::MarkDirty();
}

namespace {
UIViewport* EditorViewport() {
    UIViewContainer* view = UIViewContainer::Shown();
    return view ? view->Viewport : nullptr;
}
} // namespace

void ShowToolMagnifier(glm::vec2 screen) {
    if (UIViewport* v = EditorViewport()) v->ShowMagnifier(screen);
}

void HideToolMagnifier() {
    if (UIViewport* v = EditorViewport()) v->HideMagnifier();
}

void UIHandler::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

void UIHandler::Activate(Drags drags, bool showScreenMagnifier) {
    drags_ = std::move(drags);
    showScreenMagnifier_ = showScreenMagnifier;
    Owner()->SetActive(true);
}

void UIHandler::Deactivate() { Owner()->SetActive(false); }

void UIHandler::SetScale(float scale, float min) {
    // min must not exceed 1, as std::clamp requires. A scale of 0.1 with min 0.3 gives 0.24, the
    // value Scale() then returns.
    const float s = std::clamp(scale, min, 1.0f) * 0.8f;
    Engine::UI::RectOf(Owner())->SetLocalScale(glm::vec2(s));
    Engine::UI::Canvas::MarkDirty();
}

float UIHandler::Scale() const { return Engine::UI::RectOf(Owner())->LocalScale().x; }

void UIHandler::OnBeginDrag(Engine::UI::PointerEventData& e) {
    StartDragPos = e.pressPosition; // where the finger went down, before the drag threshold
    if (drags_.begin) drags_.begin(e);
}

void UIHandler::OnDrag(Engine::UI::PointerEventData& e) {
    if (drags_.step) drags_.step(e);
    if (showScreenMagnifier_) ShowToolMagnifier(Position());
}

void UIHandler::OnEndDrag(Engine::UI::PointerEventData& e) {
    if (drags_.end) drags_.end(e);
    HideToolMagnifier();
}

} // namespace Quorvel::UI
