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

void UILineContainer::ClipTo(Engine::UI::RectTransform* region) {
    if (region_ == region) return;
    region_ = region;
    fitToRegion();
}

// The layout places the container over a whole pane; the region (the viewer) is only part of it.
void UILineContainer::fitToRegion() {
    Engine::UI::RectTransform* region = region_.Get();
    Engine::UI::RectTransform* self = Rect();
    Engine::UI::RectTransform* parent = self ? self->ParentRect() : nullptr;
    if (!region || !parent) return;
    const Engine::UI::UiRect want = region->WorldRect();
    glm::vec2 mn(0.0f), mx(0.0f);
    if (!parent->ScreenToLocal(want.Min(), mn) || !parent->ScreenToLocal(want.Max(), mx)) return;
    const glm::vec2 origin = parent->Rect().Min();
    const glm::vec2 lo = glm::min(mn, mx) - origin, hi = glm::max(mn, mx) - origin;
    // Only a change is written: every write marks the canvas for drawing again.
    auto near = [](glm::vec2 a, glm::vec2 b) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec2(0.01f))); };
    if (self->AnchorMin() == glm::vec2(0.0f) && self->AnchorMax() == glm::vec2(0.0f) && near(self->OffsetMin(), lo) &&
        near(self->OffsetMax(), hi))
        return;
    self->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
    self->SetOffsetMin(lo);
    self->SetOffsetMax(hi);
}

void UILineContainer::LateUpdate() {
    fitToRegion();
    const glm::vec2 size = Rect()->Size();
    const Engine::UI::UiRect world = Rect()->WorldRect();
    if (size == lastSize_ && world.Min() == lastWorld_.Min()) return;
    lastSize_ = size;
    lastWorld_ = world;
    LayoutLines();
}

} // namespace Quorvel::UI
