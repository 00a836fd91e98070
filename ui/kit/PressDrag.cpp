/*
 * Pointer events become callbacks by way of a long-press deadline and two drag flags. A press
 * clears dragged_ and may arm the deadline, which Update fires once the clock reaches it unless a
 * release, exit or drag start cancels it first. DragToValue sets dragged_ at the toolkit's drag
 * start, which already rules out a click, but sets dragging_ only once DragThreshold is reached.
 */
#include "ui/kit/PressDrag.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace Quorvel::UI {

double PressDrag::now() {
    Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current();
    return events ? events->Now() : 0.0;
}

void PressDrag::ArmLongPress(double seconds) { longPressDue_ = now() + seconds; }

bool PressDrag::Outside(const Engine::SceneObject* area, glm::vec2 screen) {
    const auto* r = area ? area->GetComponent<Engine::UI::RectTransform>() : nullptr;
    return !r || !r->WorldRect().Contains(screen);
}

void PressDrag::OnPointerDown(Engine::UI::PointerEventData& e) {
    dragged_ = false;
    // Arming comes before On.press so that the handler can cancel the long press or arm its own
    // delay; the right-button test below then sees the outcome.
    if (LongPressSeconds >= 0) ArmLongPress(LongPressSeconds);
    if (On.press) On.press(e);
    // The desktop's right click is the long press, at once: what a held finger opens, it opens.
    if (e.button == Engine::UI::PointerButton::Right && LongPressPending()) {
        CancelLongPress();
        if (On.longPress) On.longPress();
    }
}

void PressDrag::OnPointerUp(Engine::UI::PointerEventData& e) {
    CancelLongPress();
    if (On.release) On.release(e);
}

void PressDrag::OnPointerExit(Engine::UI::PointerEventData& e) {
    CancelLongPress();
    if (On.exit) On.exit(e);
}

void PressDrag::OnPointerClick(Engine::UI::PointerEventData& e) {
    // A right click was the long press, not a tap.
    if (e.dragging || dragged_ || e.button == Engine::UI::PointerButton::Right) return;
    if (On.click) On.click(e);
}

void DragToValue::OnBeginDrag(Engine::UI::PointerEventData& e) {
    dragged_ = true;
    CancelLongPress();
    const glm::vec2 moved = e.position - e.pressPosition;
    // Squared lengths are compared, measured from the press position: with a threshold of 10, a
    // move of (6, 7) gives 85 and waits, while (6, 8) gives 100 and begins.
    if (glm::dot(moved, moved) < DragThreshold * DragThreshold) return;
    dragging_ = true;
    if (On.beginDrag) On.beginDrag(e);
}

void DragToValue::OnDrag(Engine::UI::PointerEventData& e) {
    if (!dragging_) {
        // Below the threshold at the toolkit's drag start: the value drag begins once past it.
        if (dragged_ && DragThreshold > 0) OnBeginDrag(e);
        // The move that begins the drag reports only On.beginDrag; On.drag follows from the next
        // move.
        return;
    }
    if (On.drag) On.drag(e);
}

void DragToValue::OnEndDrag(Engine::UI::PointerEventData& e) {
    // A drag that never reached the threshold had no On.beginDrag, so it gets no On.endDrag.
    if (!dragging_) return;
    dragging_ = false;
    if (On.endDrag) On.endDrag(e);
}

bool PressDrag::PointerHeld() {
    Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current();
    if (!events) return false;
    const auto& input = events->InputSource();
    return input.MouseButton(0) || input.MouseButton(1) || !input.Touches().empty();
}

std::optional<glm::vec2> PressDrag::FreshPress(bool& wasDown) {
    Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current();
    if (!events) return std::nullopt;
    const bool down = events->InputSource().MouseButton(0);
    // Only the change from up to down counts, so each watcher needs its own flag; with a shared
    // one, the first caller would use up the press.
    const bool pressed = down && !wasDown;
    wasDown = down;
    if (!pressed) return std::nullopt;
    return events->InputSource().MousePosition();
}

void PressDrag::Update() {
    if (On.pressAnywhere)
        if (const auto at = FreshPress(wasDown_)) On.pressAnywhere(*at);
    if (longPressDue_ < 0 || now() < longPressDue_) return;
    // Disarmed before the call, so the handler can arm another long press without losing it.
    longPressDue_ = -1;
    if (On.longPress) On.longPress();
}

void PressDrag::OnDisable() {
    longPressDue_ = -1;
    if (!DragOutlastsHiding) dragging_ = false;
}

} // namespace Quorvel::UI
