/*
 * Scrolls a content rectangle by changing its anchored position. Drags, the wheel and leftover
 * velocity go through MoveContent, while scroll bars and the position setters go through
 * SetNormalizedPosition; both end in Shift. Measurements come from Bounds in the viewport's space
 * and need a current layout, hence the forced canvas updates. LateUpdate ties it together: coast,
 * settle, sync the bars, then report a changed position.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/app/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/Json.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

RectTransform* ScrollRect::View() const { return viewport ? viewport : RectOf(Owner()); }

void ScrollRect::Bounds(UiRect& view, UiRect& contentBounds) const {
    RectTransform* v = View();
    view = v->Rect();
    // Until all four corners are converted the content counts as equal to the view, so missing
    // content or a viewport that cannot be inverted reads as nothing to scroll.
    contentBounds = view;
    if (!content) return;
    glm::vec2 mn(1e30f), mx(-1e30f);
    for (const glm::vec3& c : content->WorldCorners()) {
        glm::vec2 local;
        if (!v->ScreenToLocal(glm::vec2(c), local)) return;
        mn = glm::min(mn, local);
        mx = glm::max(mx, local);
    }
    contentBounds = UiRect::MinMax(mn, mx);
}

glm::vec2 ScrollRect::ScrollableSize() const {
    UiRect view, c;
    Bounds(view, c);
    return glm::max(c.Size() - view.Size(), glm::vec2(0.0f));
}

glm::vec2 ScrollRect::NormalizedPosition() const {
    Canvas::ForceUpdateCanvases();
    UiRect view, c;
    Bounds(view, c);
    glm::vec2 out;
    for (int a = 0; a < 2; ++a) {
        const float hidden = c.Size()[a] - view.Size()[a];
        // Content that fits has no range to divide by, so it reads as 0, or as 1 when its low edge
        // lies below the view's.
        if (hidden <= 0.001f) out[a] = view.Min()[a] > c.Min()[a] + 0.001f ? 1.0f : 0.0f;
        else out[a] = (view.Min()[a] - c.Min()[a]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 p) {
    // NaN would pass through the clamp and end up in the anchored position.
    if (!content || std::isnan(p.x) || std::isnan(p.y)) return;
    Canvas::ForceUpdateCanvases();
    UiRect view, c;
    Bounds(view, c);
    glm::vec2 delta(0.0f);
    const bool axes[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        const float hidden = c.Size()[a] - view.Size()[a];
        // Content larger than the view is placed even on an axis closed to dragging; content that
        // fits is sent to its resting side only on an open one.
        if (hidden <= 0 && !axes[a]) continue;
        const float wantMin = hidden <= 0 ? RestMin(a, view, c) : view.Min()[a] - std::clamp(p[a], 0.0f, 1.0f) * hidden;
        delta[a] = wantMin - c.Min()[a];
    }
    if (glm::any(glm::greaterThan(glm::abs(delta), glm::vec2(1e-4f)))) Shift(delta);
}

float ScrollRect::RestMin(int a, const UiRect& view, const UiRect& c) const {
    const float pivot = content ? content->Pivot()[a] : 0.0f;
    // A pivot of exactly 0.5 rests at the low side. With a view from 0 to 100 and content 60 high,
    // pivot 1 gives a low edge of 40.
    return pivot > 0.5f ? view.Max()[a] - c.Size()[a] : view.Min()[a];
}

bool ScrollRect::Settle() {
    UiRect view, c;
    Bounds(view, c);
    glm::vec2 delta(0.0f);
    const bool axes[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        if (!axes[a]) continue;
        // Content of 300 in a view from 0 to 100 may have its low edge between -200 and 0. The
        // size test comes first because the clamp's limits would be reversed for smaller content.
        const float wantMin = c.Size()[a] <= view.Size()[a]
                                  ? RestMin(a, view, c)
                                  : std::clamp(c.Min()[a], view.Max()[a] - c.Size()[a], view.Min()[a]);
        delta[a] = wantMin - c.Min()[a];
    }
    // The tolerance keeps rounding in the corner conversion from moving the content again every
    // frame.
    if (!glm::any(glm::greaterThan(glm::abs(delta), glm::vec2(0.01f)))) return false;
    Shift(delta);
    return true;
}

// Needs a non-null `content`; the callers check it beforehand.
void ScrollRect::Shift(glm::vec2 delta) {
    // Viewport units into the content's parent units.
    RectTransform* parent = content->ParentRect();
    // With a viewport scale of 2 and a parent scale of 1, a shift of 10 becomes 20 in the parent's
    // units.
    const glm::vec2 ratio = parent ? View()->LossyScale() / parent->LossyScale() : glm::vec2(1.0f);
    content->SetAnchoredPosition(content->AnchoredPosition() + delta * ratio);
}

// The other axis is read and passed back, as the setter always takes both.
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition({v, NormalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({NormalizedPosition().x, v}); }

bool ScrollRect::MoveContent(glm::vec2 delta) {
    if (!content) return false;
    UiRect view, c;
    Bounds(view, c);
    for (int a = 0; a < 2; ++a) {
        const float hidden = c.Size()[a] - view.Size()[a];
        if (hidden <= 0) {
            delta[a] = 0; // content that fits does not move
            continue;
        }
        const float newMin = std::clamp(c.Min()[a] + delta[a], view.Max()[a] - c.Size()[a], view.Min()[a]);
        // Only the part of the move that the limits allow is kept, so at an end this is zero and
        // the caller is told nothing moved.
        delta[a] = newMin - c.Min()[a];
    }
    if (delta == glm::vec2(0.0f)) return false;
    Shift(delta);
    return true;
}

// Pressing on a coasting view stops it, even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = glm::vec2(0.0f); }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsActiveAndEnabled()) return;
    dragging_ = true;
    velocity_ = glm::vec2(0.0f);
    // From the press, so the content stays under the finger through the drag threshold too.
    View()->ScreenToLocal(e.pressPosition, lastPointer_);
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != PointerButton::Left || !IsActiveAndEnabled()) return;
    glm::vec2 local;
    if (!View()->ScreenToLocal(e.position, local)) return;
    glm::vec2 delta = local - lastPointer_;
    // Advances even when the content is held at an end, so reversing the drag moves it at once.
    lastPointer_ = local;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    MoveContent(delta);
    const float dt = Time::UnscaledDeltaTime();
    // The speed is that of the pointer, not of the clamped content: 8 units in 0.016 s is 500 per
    // second. With no time elapsed the previous speed stays.
    if (dt > 0) velocity_ = delta / dt;
}

// The velocity is left alone, which is what lets LateUpdate coast after the release.
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!IsActiveAndEnabled()) return;
    glm::vec2 d = e.scrollDelta;
    // A vertical-only view takes a sideways wheel too; a horizontal-only one the plain wheel,
    // down going on towards the right end as down goes on towards the bottom.
    if (vertical && !horizontal && std::fabs(d.x) > std::fabs(d.y)) d = {0, d.x};
    if (horizontal && !vertical && std::fabs(d.y) > std::fabs(d.x)) d = {-d.y, 0};
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    // Wheel up shows what lies above: the content moves down; wheel right moves it left.
    const bool moved = MoveContent(glm::vec2(-d.x, -d.y) * scrollSensitivity);
    velocity_ = glm::vec2(0.0f);
    // A view with nothing to scroll this way (a bar of tabs that all fit) hands the wheel to the
    // view around it, so the list under the pointer still scrolls.
    const glm::vec2 room = ScrollableSize();
    // A view that has room but stands at its end keeps the wheel; it is passed on only when each
    // axis turned has no room. The parent gets the event unchanged and maps the axes for itself.
    const bool nothingToScroll = (d.x == 0 || room.x <= 0) && (d.y == 0 || room.y <= 0);
    if (!moved && nothingToScroll && Owner()->Parent())
        EventSystem::Execute<IScrollHandler>(Owner()->Parent(), [&](IScrollHandler& h) { h.OnScroll(e); });
}

// The value (-1, -1) stands for no earlier position, so the first LateUpdate after enabling
// records one without reporting a change.
void ScrollRect::OnEnable() { lastNormalized_ = glm::vec2(-1.0f); }

void ScrollRect::SyncScrollbars() {
    Scrollbar* bars[2] = {horizontalScrollbar, verticalScrollbar};
    UiRect view, c;
    Bounds(view, c);
    const glm::vec2 norm = NormalizedPosition();
    for (int a = 0; a < 2; ++a) {
        Scrollbar* bar = bars[a];
        // The bar fields are public and may be swapped at any time, so the listener moves to the
        // new bar here. The old bar is still called to remove it and must be alive at that point.
        if (hookedBars_[a] != bar) {
            if (hookedBars_[a]) hookedBars_[a]->onValueChanged.RemoveListener(barHooks_[a]);
            hookedBars_[a] = bar;
            barHooks_[a] = bar ? bar->onValueChanged.AddListener([this, a](float v) {
                glm::vec2 p = NormalizedPosition();
                p[a] = v;
                SetNormalizedPosition(p);
            })
                               : 0;
        }
        if (!bar) continue;
        // Half a unit of slack keeps rounding from showing a bar for content that fits.
        const bool exceeds = c.Size()[a] > view.Size()[a] + 0.5f;
        if (autoHideScrollbars && bar->Owner()->ActiveSelf() != exceeds) bar->Owner()->SetActive(exceeds);
        // The handle covers the visible share: a view of 100 over content of 400 gives 0.25.
        bar->SetSize(c.Size()[a] > 0 ? std::min(1.0f, view.Size()[a] / c.Size()[a]) : 1.0f);
        // Set without notifying, since the listener above would answer by moving the content
        // again.
        bar->SetValueWithoutNotify(norm[a]);
    }
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    Canvas::ForceUpdateCanvases();
    const float dt = Time::UnscaledDeltaTime();
    if (!dragging_ && velocity_ != glm::vec2(0.0f)) {
        if (!inertia || dt <= 0) {
            velocity_ = glm::vec2(0.0f);
        } else {
            // Raising the rate to the elapsed time makes the slowdown independent of frame rate:
            // at 0.135, a speed of 500 falls to 67.5 after one second however many frames it took.
            velocity_ *= std::pow(decelerationRate, dt);
            // Coasting ends below 5 units per second, or as soon as the content can go no further.
            if (glm::length(velocity_) < 5.0f || !MoveContent(velocity_ * dt)) velocity_ = glm::vec2(0.0f);
        }
    }
    // Skipped during a drag. The second update lets the bars be measured against the settled
    // layout.
    if (!dragging_ && Settle()) Canvas::ForceUpdateCanvases();
    SyncScrollbars();
    const glm::vec2 norm = NormalizedPosition();
    if (lastNormalized_ != glm::vec2(-1.0f) &&
        glm::any(glm::greaterThan(glm::abs(norm - lastNormalized_), glm::vec2(1e-5f))))
        onValueChanged.Invoke(norm);
    lastNormalized_ = norm;
}

void ScrollRect::WriteDebugState(Serial::JsonWriter& out) const {
    const glm::vec2 n = NormalizedPosition();
    out.Key("normalizedPosition");
    out.BeginArray();
    // Rounded to three decimals, so 0.33333 is written as 0.333.
    out.Float(std::round(n.x * 1000.0f) / 1000.0f);
    out.Float(std::round(n.y * 1000.0f) / 1000.0f);
    out.EndArray();
}

} // namespace Engine::UI
