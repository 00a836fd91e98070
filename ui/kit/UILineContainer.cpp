#include "ui/kit/UILineContainer.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/UiLineRenderer.h"

namespace Quorvel::UI {

void UILineContainer::LayoutLines() {
    for (Engine::UI::UiLineRenderer* line : Owner()->GetComponentsInChildren<Engine::UI::UiLineRenderer>(true)) {
        Engine::UI::RectTransform* r = Engine::UI::RectOf(line->Owner());
        Engine::UI::RectTransform* parent = r->ParentRect();
        glm::vec2 local(0.0f);
        if (parent && parent->ScreenToLocal(glm::vec2(0.0f), local)) {
            // The anchored position that puts the pivot at the screen origin.
            r->SetAnchoredPosition(r->AnchoredPosition() + local - r->LocalPosition());
        }
    }
}

void UILineContainer::LateUpdate() {
    const glm::vec2 size = Rect()->Size();
    if (size == lastSize_) return;
    lastSize_ = size;
    LayoutLines();
}

} // namespace Quorvel::UI
