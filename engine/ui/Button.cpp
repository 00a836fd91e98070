#include "engine/ui/Button.h"

namespace Engine::UI {

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnKey(KeyEventData& e) {
    if ((e.key == Key::Return || e.key == Key::Space) && IsInteractable()) {
        e.Use();
        onClick.Invoke();
    }
}

} // namespace Engine::UI
