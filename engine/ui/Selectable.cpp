/*
 * Folds the hover and press flags, set by pointer events, and the interactable checks into one
 * state, whose colour is written to the target graphic's tint. The state is worked out on demand
 * and never stored. LateUpdate applies it again, which is how a change in a canvas group above
 * reaches the tint.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/SceneObject.h"
#include "engine/serial/Json.h"
#include "engine/ui/CanvasGroup.h"

namespace Engine::UI {

void Selectable::Awake() {
    // A graphic assigned beforehand is kept.
    if (!targetGraphic) targetGraphic = Owner()->GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool on) {
    interactable_ = on;
    // Otherwise a press cut short here would still show once the widget is enabled again.
    if (!on) pressed_ = false;
    ApplyState();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::InteractableAt(Owner()); }

SelectionState Selectable::State() const {
    // The order is the priority: disabled hides a press, and a press hides the hover. hovered_ is
    // still tracked while disabled.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pressed_) return SelectionState::Pressed;
    if (hovered_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::ApplyState() {
    if (!targetGraphic) return;
    switch (State()) {
    case SelectionState::Normal: targetGraphic->tint = colors.normal; break;
    case SelectionState::Highlighted: targetGraphic->tint = colors.highlighted; break;
    case SelectionState::Pressed: targetGraphic->tint = colors.pressed; break;
    case SelectionState::Disabled: targetGraphic->tint = colors.disabled; break;
    }
}

void Selectable::OnPointerEnter(PointerEventData&) {
    hovered_ = true;
    ApplyState();
}
void Selectable::OnPointerExit(PointerEventData&) {
    hovered_ = false;
    ApplyState();
}
void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button == PointerButton::Left && IsInteractable()) pressed_ = true;
    ApplyState();
}
void Selectable::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    ApplyState();
}

void Selectable::WriteDebugState(Serial::JsonWriter& out) const {
    // Indexed by SelectionState, so the order must match the enum.
    static const char* names[] = {"normal", "highlighted", "pressed", "disabled"};
    out.Key("state");
    out.String(names[static_cast<int>(State())]);
}

} // namespace Engine::UI
