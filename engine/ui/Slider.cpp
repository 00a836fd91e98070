/*
 * Maps a pointer position or an arrow key to a value in the range and places the fill and handle
 * by their anchors. Input ends in set(), which clamps, rounds, updates the layout and then
 * notifies. NormalizedValue turns the value back into the 0..1 fraction that updateVisuals draws.
 * LateUpdate repeats the layout, so direct changes to the public range, direction or rects show
 * without a setter call.
 */
#include "engine/ui/Slider.h"

#include "engine/serial/Json.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

float Slider::NormalizedValue() const {
    // An empty range would divide by zero.
    if (maxValue == minValue) return 0.0f;
    // A range that runs downwards works too: min 10, max 0 and value 7 give -3 / -10 = 0.3. The
    // clamp covers a value left outside after the range was changed.
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }
void Slider::SetValue(float v) { set(v, true); }
void Slider::SetValueWithoutNotify(float v) { set(v, false); }

void Slider::set(float v, bool notify) {
    if (std::isnan(v)) return;
    // std::clamp needs its bounds in order, and minValue may be the larger one.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::nearbyint(v);
    const bool changed = v != value_;
    value_ = v;
    updateVisuals();
    if (changed && notify) onValueChanged.Invoke(v);
}

void Slider::updateFromPointer(glm::vec2 screen) {
    // Anchors are fractions of the parent's rect, so the pointer is measured against that same
    // parent: the handle's first, then the fill's, else the slider's own rect.
    RectTransform* track = (handleRect && handleRect->ParentRect()) ? handleRect->ParentRect()
                           : (fillRect && fillRect->ParentRect())   ? fillRect->ParentRect()
                                                                    : RectOf(Owner());
    glm::vec2 local;
    if (!track->ScreenToLocal(screen, local)) return;
    const UiRect r = track->Rect();
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const float size = vertical ? r.height : r.width;
    if (size <= 0) return;
    // With r.x -80 and width 160, a local.x of -40 gives 0.25, which is 2.5 on a range of 0 to 10.
    float t = vertical ? (local.y - r.y) / size : (local.x - r.x) / size;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.0f - t;
    SetNormalizedValue(std::clamp(t, 0.0f, 1.0f));
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (e.button == PointerButton::Left && IsInteractable()) updateFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button == PointerButton::Left && IsInteractable()) updateFromPointer(e.position);
}

void Slider::OnKey(KeyEventData& e) {
    if (!IsInteractable()) return;
    const float step = wholeNumbers ? 1.0f : (maxValue - minValue) * keyStep;
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const Key inc = vertical ? Key::Up : Key::Right, dec = vertical ? Key::Down : Key::Left;
    // The key is used up even when the value already sits at its limit.
    if (e.key == inc) SetValue(value_ + step), e.Use();
    else if (e.key == dec) SetValue(value_ - step), e.Use();
}

void Slider::LateUpdate() {
    Selectable::LateUpdate();
    updateVisuals();
}

void Slider::updateVisuals() {
    float t = NormalizedValue();
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int a = vertical ? 1 : 0;
    if (fillRect) {
        glm::vec2 mn = fillRect->AnchorMin(), mx = fillRect->AnchorMax();
        // Reversed at t 0.3, the fill spans 0.7 to 1 and the handle sits at 0.7.
        mn[a] = reversed ? 1.0f - t : 0.0f;
        mx[a] = reversed ? 1.0f : t;
        if (fillRect->AnchorMin() != mn || fillRect->AnchorMax() != mx) fillRect->SetAnchors(mn, mx);
    }
    if (handleRect) {
        glm::vec2 mn = handleRect->AnchorMin(), mx = handleRect->AnchorMax();
        // Equal anchors make a point on this axis, so the handle's length along it comes from its
        // size delta alone.
        mn[a] = mx[a] = reversed ? 1.0f - t : t;
        if (handleRect->AnchorMin() != mn || handleRect->AnchorMax() != mx) handleRect->SetAnchors(mn, mx);
    }
}

void Slider::WriteDebugState(Serial::JsonWriter& out) const {
    Selectable::WriteDebugState(out);
    out.Key("value");
    out.Float(value_);
}

} // namespace Engine::UI
