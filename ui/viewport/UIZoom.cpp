#include "ui/viewport/UIZoom.h"
#include "ui/viewport/UIScreenMagnifier.h"
#include "ui/viewport/UISelectionBox.h"
#include "ui/viewport/UIViewContainer.h"
#include "model/OpenProject.h"

#include "core/Extension.h"
#include "engine/app/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Playback.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/viewport/UIViewport.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;
using Engine::Time;

void UIZoom::Build(SceneObject* viewRegion, UIViewport* viewport) {
    view_ = viewRegion;
    viewport_ = viewport;
    blocker_ = CreateUiObject("Blocker", viewRegion);
    RectOf(blocker_)->StretchToParent();
    auto* shade = blocker_->AddComponent<Engine::UI::Image>();
    shade->color = glm::vec4(0.0f, 0.0f, 0.0f, 0.25f); // takes the tools' hits while zooming
    text_ = ShellWidgets::Text(blocker_, "Text", Extension::LocString("_zooming"), 26.0f, HAlign::Center);
    RectTransform* t = RectOf(text_->Owner());
    t->SetAnchors(glm::vec2(0.5f, 1.0f), glm::vec2(0.5f, 1.0f));
    t->SetPivot(glm::vec2(0.5f, 1.0f));
    t->SetSizeDelta(glm::vec2(300.0f, 40.0f));
    t->SetAnchoredPosition(glm::vec2(0.0f, -12.0f));
    Button* reset = ShellWidgets::IconButton(blocker_, "ResetBtn", "SVG/close", 56.0f, [this] {
        OnReset();
        DisableBlocker();
    });
    RectTransform* r = RectOf(reset->Owner());
    r->SetAnchors(glm::vec2(1.0f), glm::vec2(1.0f));
    r->SetPivot(glm::vec2(1.0f));
    r->SetAnchoredPosition(glm::vec2(-8.0f));
    blocker_->SetActive(false);
}

bool UIZoom::IsZooming() const { return blocker_ && blocker_->ActiveSelf(); }

bool UIZoom::panButton(const PointerEventData& e) const {
    return e.button == PointerButton::Right || e.button == PointerButton::Middle;
}

UIZoom::ERect UIZoom::hitTest(glm::vec2 p) const {
    if (!view_ || !view_->ActiveInHierarchy()) return ERect::None;
    return RectOf(view_)->ContainsScreenPoint(p) ? ERect::View : ERect::None;
}

void UIZoom::OnScroll(PointerEventData& e) {
    if (std::fabs(e.scrollDelta.y) <= 0.5f || !viewport_) return;
    curRect_ = hitTest(e.position);
    if (curRect_ != ERect::View) return;
    e.Use();
    Logic::Playback::ClearFrameCache();
    viewport_->Zoom(e.scrollDelta, e.position, true);
    enableBlocker();
}

void UIZoom::OnBeginDrag(PointerEventData& e) {
    panning_ = panButton(e);
    if (!panning_) return;
    lastPos_ = e.position - e.delta;
}

void UIZoom::OnDrag(PointerEventData& e) {
    if (!panning_ || !panButton(e) || !viewport_) return;
    curRect_ = hitTest(e.position);
    if (curRect_ == ERect::View) {
        Logic::Playback::ClearFrameCache();
        viewport_->Move(e.position - lastPos_);
        enableBlocker();
    }
    lastPos_ = e.position;
}

void UIZoom::OnEndDrag(PointerEventData& e) {
    if (panButton(e)) panning_ = false;
}

void UIZoom::enableBlocker() {
    if (!blocker_) return;
    auto* region = view_ ? view_->GetComponent<UIViewContainer>() : nullptr;
    if (UISelectionBox* box = region ? region->SelectionBoxMade() : nullptr) box->Hide();
    if (UIScreenMagnifier* loupe = UIScreenMagnifier::Existing()) loupe->Hide();
    blockerTime_ = Time::UnscaledTime();
    if (!blocker_->ActiveSelf()) {
        RectOf(blocker_)->SetAsLastSibling();
        blocker_->SetActive(true);
    }
}

void UIZoom::DisableBlocker() {
    if (blocker_ && blocker_->ActiveSelf()) blocker_->SetActive(false);
}

void UIZoom::OnReset() {
    if (curRect_ == ERect::Curve || !viewport_) return;
    viewport_->ResetZoomOffset();
}

bool UIZoom::IsPinch(glm::vec2 d1, glm::vec2 d2) {
    const double l = std::sqrt(double(glm::dot(d1, d1)) * double(glm::dot(d2, d2)));
    if (l < 1e-15) return false;
    const double c = std::clamp(double(glm::dot(d1, d2)) / l, -1.0, 1.0);
    return std::acos(c) * 180.0 / M_PI >= 70.0;
}

void UIZoom::twoTouches(const std::vector<Engine::Touch>& touches) {
    const Engine::Touch& a = touches[0];
    const Engine::Touch& b = touches[1];
    const glm::vec2 screen = Canvas::ScreenSize();
    // Gestures that start at a screen edge belong to the system.
    auto nearEdge = [screen](glm::vec2 p) {
        return p.x < 0.05f * screen.x || p.x > 0.95f * screen.x || p.y < 0.05f * screen.y || p.y > 0.95f * screen.y;
    };
    if (nearEdge(a.position) || nearEdge(b.position)) return;
    const glm::vec2 m = (a.position + b.position) * 0.5f;
    curRect_ = hitTest(m);
    if (curRect_ == ERect::None) return;
    enableBlocker();
    using Engine::TouchPhase;
    if (a.phase == TouchPhase::Began || b.phase == TouchPhase::Began) {
        startDir_ = b.position - a.position;
        startViewZoom_ = viewport_->CurrentZoom();
    }
    if (a.phase != TouchPhase::Moved && b.phase != TouchPhase::Moved) return;
    if (curRect_ != ERect::View) return;
    Logic::Playback::ClearFrameCache();
    if (IsPinch(a.deltaPosition, b.deltaPosition)) {
        const float start = glm::length(startDir_);
        if (start > 0.0f)
            viewport_->Zoom(glm::vec2(glm::length(b.position - a.position) / start * startViewZoom_), m, false);
    } else {
        const bool first = glm::length(a.deltaPosition) > glm::length(b.deltaPosition);
        viewport_->Move(first ? a.deltaPosition : b.deltaPosition);
    }
}

void UIZoom::oneTouch(const Engine::Touch& t) {
    using Engine::TouchPhase;
    if (t.phase == TouchPhase::Moved) {
        curRect_ = hitTest(t.position);
        if (curRect_ == ERect::View) {
            Logic::Playback::ClearFrameCache();
            viewport_->Move(t.deltaPosition);
            enableBlocker();
        }
        clickTime_ = -1.0;
    } else if (t.phase == TouchPhase::Began) {
        clickTime_ = Time::RealtimeSinceStartup();
    } else if (t.phase == TouchPhase::Ended && clickTime_ >= 0.0 && Time::RealtimeSinceStartup() - clickTime_ < 0.3) {
        DisableBlocker(); // a short tap gives the view back to the tools
    }
}

void UIZoom::touchRules() {
    EventSystem* events = EventSystem::Current();
    if (!viewport_ || !events) return;
    const std::vector<Engine::Touch>& touches = events->Touches();
    if (touches.size() == 2) twoTouches(touches);
    else if (touches.size() == 1 && IsZooming()) oneTouch(touches[0]);
}

void UIZoom::Update() {
    touchRules();
    if (IsZooming() && !panning_ && Time::UnscaledTime() - blockerTime_ > 1.0) DisableBlocker();
}

} // namespace Quorvel::UI
