#include "engine/ui/CanvasGroup.h"

#include "engine/scene/SceneObject.h"

namespace Engine::UI {

float CanvasGroup::AlphaOf(const SceneObject* object) {
    float a = 1.0f;
    for (const SceneObject* o = object; o; o = o->Parent())
        if (auto* g = o->GetComponent<CanvasGroup>()) {
            a *= g->alpha;
            if (g->ignoreParentGroups) break;
        }
    return a;
}

bool CanvasGroup::RaycastsAllowed(const SceneObject* object) {
    for (const SceneObject* o = object; o; o = o->Parent())
        if (auto* g = o->GetComponent<CanvasGroup>()) {
            if (!g->blocksRaycasts) return false;
            if (g->ignoreParentGroups) break;
        }
    return true;
}

bool CanvasGroup::InteractableAt(const SceneObject* object) {
    for (const SceneObject* o = object; o; o = o->Parent())
        if (auto* g = o->GetComponent<CanvasGroup>()) {
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) break;
        }
    return true;
}

} // namespace Engine::UI
