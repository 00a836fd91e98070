/*
 * Recognises taps, double taps and long presses: a pointer press arms a timer that Update polls,
 * and the click that follows a fired long press is swallowed.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/ui/EventSystem.h"

namespace Engine::UI {

void PressGesture::OnPointerDown(PointerEventData& e) {
    // Without a long-press callback nothing arms, so a slow press still ends as a tap.
    armed_ = static_cast<bool>(onLongPress);
    fired_ = false;
    downTime_ = EventSystem::Current()->Now();
    press_ = e;
}

void PressGesture::OnPointerUp(PointerEventData&) { armed_ = false; }
void PressGesture::OnPointerExit(PointerEventData&) { armed_ = false; }
void PressGesture::OnBeginDrag(PointerEventData&) { armed_ = false; }

void PressGesture::OnPointerClick(PointerEventData& e) {
    if (fired_) {
        fired_ = false;
        return; // the long press took this release
    }
    const double now = EventSystem::Current()->Now();
    if (onTap) onTap(e);
    if (now - lastTap_ <= doubleTapTime) {
        // Forgetting the tap makes a third quick one start a new pair.
        lastTap_ = -1e9;
        if (onDoubleTap) onDoubleTap(e);
    } else {
        lastTap_ = now;
    }
}

void PressGesture::Update() {
    if (!armed_) return;
    if (EventSystem::Current()->Now() - downTime_ < longPressTime) return;
    armed_ = false;
    fired_ = true;
    if (onLongPress) onLongPress(press_);
}

} // namespace Engine::UI
