/*
 * Turns presses and drags on a track into a clamped value and lays out the handle by its anchors
 * to match. Pointer events go through valueAt to SetValue, and accepted values reach
 * updateVisuals, which LateUpdate repeats to pick up direct changes to the public handleRect and
 * direction. A press records in grabOffset_ where the handle was taken, and later drags read it.
 */
#include "engine/ui/Scrollbar.h"

#include "engine/serial/Json.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

void Scrollbar::SetValue(float v) { set(v, true); }
void Scrollbar::SetValueWithoutNotify(float v) { set(v, false); }

void Scrollbar::SetSize(float s) {
    if (std::isnan(s)) return;
    size_ = std::clamp(s, 0.0f, 1.0f);
    updateVisuals();
}

void Scrollbar::set(float v, bool notify) {
    // NaN would pass through the clamp and count as a change on every call.
    if (std::isnan(v)) return;
    v = std::clamp(v, 0.0f, 1.0f);
    const bool changed = v != value_;
    value_ = v;
    updateVisuals();
    // Listeners run last, so they see the stored value and the moved handle. A request that clamps
    // back to the current value stays silent.
    if (changed && notify) onValueChanged.Invoke(v);
}

void Scrollbar::updateVisuals() {
    if (!handleRect) return;
    const int a = axis();
    const float t = direction == Direction::TopToBottom ? 1.0f - value_ : value_;
    // The handle covers size_ of the track and travels over the rest: size 0.2 and value 0.5 give
    // anchors 0.4 to 0.6.
    const float start = (1.0f - size_) * t;
    glm::vec2 mn = handleRect->AnchorMin(), mx = handleRect->AnchorMax();
    mn[a] = start;
    mx[a] = start + size_;
    if (handleRect->AnchorMin() != mn || handleRect->AnchorMax() != mx) handleRect->SetAnchors(mn, mx);
}

namespace {
// The pointer's place along the track as a value, keeping `grab` (0..1 of the handle) under it.
bool valueAt(const RectTransform& track, int axis, float size, float grab, glm::vec2 screen, bool flipped, float& out) {
    glm::vec2 local;
    if (!track.ScreenToLocal(screen, local)) return false;
    const UiRect r = track.Rect();
    const float len = axis == 0 ? r.width : r.height;
    const float free = len * (1.0f - size);
    // A handle as long as the track has nowhere to go, and the division below needs a positive
    // length.
    if (free <= 0) return false;
    // With len 160, size 0.2 and grab 0.5, a pointer 80 along gives 80 - 16 = 64, and 64 of the
    // free 128 is 0.5.
    const float pos = (axis == 0 ? local.x - r.x : local.y - r.y) - grab * len * size;
    out = std::clamp(pos / free, 0.0f, 1.0f);
    if (flipped) out = 1.0f - out;
    return true;
}
} // namespace

void Scrollbar::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    // Half the handle: a press on the track centres the handle on the pointer, as far as the ends
    // allow.
    grabOffset_ = 0.5f;
    if (handleRect && handleRect->ContainsScreenPoint(e.position)) {
        glm::vec2 local;
        handleRect->ScreenToLocal(e.position, local);
        const UiRect hr = handleRect->Rect();
        const float len = axis() == 0 ? hr.width : hr.height;
        if (len > 0) grabOffset_ = ((axis() == 0 ? local.x - hr.x : local.y - hr.y)) / len;
        return; // a press on the handle only picks it up
    }
    float v = 0;
    if (valueAt(*RectOf(Owner()), axis(), size_, grabOffset_, e.position, direction == Direction::TopToBottom, v))
        SetValue(v);
}

void Scrollbar::OnBeginDrag(PointerEventData&) {}

void Scrollbar::OnDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    float v = 0;
    if (valueAt(*RectOf(Owner()), axis(), size_, grabOffset_, e.position, direction == Direction::TopToBottom, v))
        SetValue(v);
}

void Scrollbar::LateUpdate() {
    Selectable::LateUpdate();
    updateVisuals();
}

void Scrollbar::WriteDebugState(Serial::JsonWriter& out) const {
    Selectable::WriteDebugState(out);
    out.Key("value");
    out.Float(value_);
    out.Key("size");
    out.Float(size_);
}

} // namespace Engine::UI
