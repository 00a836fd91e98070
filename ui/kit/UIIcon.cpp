/*
 * Finds the button's images by object name and switches their look; both setters tolerate a
 * missing image.
 */
#include "ui/kit/UIIcon.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/UiFind.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI {

void UIIcon::OnCreated() {
    Widget::OnCreated();
    Icon = Engine::UI::FindComponent<Engine::UI::Image>(Owner(), "Icon", false);
    Frame = Engine::UI::FindComponent<Engine::UI::Image>(Owner(), "Frame", false);
    Selected = Engine::UI::FindComponent<Engine::UI::Image>(Owner(), "Selected", false);
}

void UIIcon::SetState(EState state) {
    // Stored even when there is no selection image to switch.
    State = state;
    if (Selected) Selected->Owner()->SetActive(state == EState::Selected);
}

void UIIcon::SetEnabled(bool enabled) {
    const UIStyle& style = UIStyle::Instance();
    // Dimming scales only the alpha, so 1.0 becomes 0.4.
    if (Icon) Icon->color = enabled ? style.FrameColor1() : style.Front(0) * glm::vec4(1, 1, 1, 0.4f);
}

} // namespace Quorvel::UI
