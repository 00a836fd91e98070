/*
 * Turns the wheel and drags with the right or middle button over the view region into zooming and
 * panning of the viewport. A step that hits the region clears the fetch manager, changes the
 * viewport and shows the blocker overlay. Update hides the overlay once the steps have stopped,
 * and its button resets the view and hides it at once. Build must run first, as it supplies the
 * region and viewport the handlers work on.
 */
#include "ui/shell/viewport/UIZoom.h"
#include "model/OpenProject.h"

#include "core/Extension.h"
#include "engine/app/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "model/playback/FetchManager.h"
#include "ui/shell/canvas/ShellWidgets.h"
#include "ui/shell/viewport/UIViewport.h"

#include <cmath>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;
using Engine::Time;

void UIZoom::Build(SceneObject* viewRegion, UIViewport* viewport) {
    _view = viewRegion;
    viewport_ = viewport;
    Blocker = CreateUiObject("Blocker", viewRegion);
    RectOf(Blocker)->StretchToParent();
    auto* shade = Blocker->AddComponent<Engine::UI::Image>();
    shade->color = glm::vec4(0.0f, 0.0f, 0.0f, 0.25f); // takes the tools' hits while zooming
    Text = ShellWidgets::Text(Blocker, "Text", Extension::LocString("_zooming"), 26.0f, HAlign::Center);
    RectTransform* t = RectOf(Text->Owner());
    t->SetAnchors(glm::vec2(0.5f, 1.0f), glm::vec2(0.5f, 1.0f));
    t->SetPivot(glm::vec2(0.5f, 1.0f));
    t->SetSizeDelta(glm::vec2(300.0f, 40.0f));
    t->SetAnchoredPosition(glm::vec2(0.0f, -12.0f));
    Button* reset = ShellWidgets::IconButton(Blocker, "ResetBtn", "SVG/close", 56.0f, [this] {
        OnReset();
        DisableBlocker();
    });
    RectTransform* r = RectOf(reset->Owner());
    r->SetAnchors(glm::vec2(1.0f), glm::vec2(1.0f));
    r->SetPivot(glm::vec2(1.0f));
    r->SetAnchoredPosition(glm::vec2(-8.0f));
    Blocker->SetActive(false);
}

// The overlay's active flag is the zooming state; there is no separate one to keep in step.
bool UIZoom::IsZooming() const { return Blocker && Blocker->ActiveSelf(); }

bool UIZoom::panButton(const PointerEventData& e) const {
    return e.button == PointerButton::Right || e.button == PointerButton::Middle;
}

UIZoom::ERect UIZoom::hitTest(glm::vec2 p) const {
    if (!_view || !_view->ActiveInHierarchy()) return ERect::None;
    return RectOf(_view)->ContainsScreenPoint(p) ? ERect::View : ERect::None;
}

void UIZoom::OnScroll(PointerEventData& e) {
    // Vertical scroll of 0.5 or less in either direction is ignored: 0.3 does nothing, while 1 and
    // -1 zoom.
    if (std::fabs(e.scrollDelta.y) <= 0.5f || !viewport_) return;
    curRect_ = hitTest(e.position);
    if (curRect_ != ERect::View) return;
    // The event is marked used only once it is known to lie over the view.
    e.Use();
    if (Quorvel::OpenProject::Current().FetchMgr) Quorvel::OpenProject::Current().FetchMgr->Clear();
    viewport_->Zoom(e.scrollDelta, e.position, true);
    enableBlocker();
}

void UIZoom::OnBeginDrag(PointerEventData& e) {
    panning_ = panButton(e);
    if (!panning_) return;
    // This is where the pointer was before the event, so the first pan step includes its movement:
    // position (110, 50) with delta (10, 0) starts from (100, 50).
    lastPos_ = e.position - e.delta;
}

void UIZoom::OnDrag(PointerEventData& e) {
    if (!panning_ || !panButton(e) || !viewport_) return;
    curRect_ = hitTest(e.position);
    if (curRect_ == ERect::View) {
        if (Quorvel::OpenProject::Current().FetchMgr) Quorvel::OpenProject::Current().FetchMgr->Clear();
        viewport_->Move(e.position - lastPos_);
        enableBlocker();
    }
    // Updated outside the view as well; otherwise the content would jump by the distance travelled
    // outside when the pointer came back.
    lastPos_ = e.position;
}

void UIZoom::OnEndDrag(PointerEventData& e) {
    if (panButton(e)) panning_ = false;
}

void UIZoom::enableBlocker() {
    if (!Blocker) return;
    // Stamped on every step, also when the overlay already shows, which restarts the one-second
    // wait in Update.
    blockerTime_ = Time::UnscaledTime();
    if (!Blocker->ActiveSelf()) {
        // Moved to the end of its siblings so that it lies over the region's other children.
        RectOf(Blocker)->SetAsLastSibling();
        Blocker->SetActive(true);
    }
}

void UIZoom::DisableBlocker() {
    if (Blocker && Blocker->ActiveSelf()) Blocker->SetActive(false);
}

void UIZoom::OnReset() {
    if (curRect_ == ERect::Curve || !viewport_) return;
    viewport_->ResetZoomOffset();
}

void UIZoom::Update() {
    // After a last step at 10.0 the overlay goes on the first frame past 11.0. A pan held still
    // keeps it open.
    if (IsZooming() && !panning_ && Time::UnscaledTime() - blockerTime_ > 1.0) DisableBlocker();
}

} // namespace Quorvel::UI
