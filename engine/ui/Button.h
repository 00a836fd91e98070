#pragma once
// A clickable widget: `onClick` fires on a click (not after a drag) while interactable, and on
// Return or Space while it has the keyboard focus.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine::UI {

class Button : public Selectable, public IPointerClickHandler, public IKeyHandler, public ISelectHandler {
public:
    UiEvent<> onClick;
    void OnPointerClick(PointerEventData& e) override;
    void OnKey(KeyEventData& e) override;
    void OnSelect() override {}
};

} // namespace Engine::UI
