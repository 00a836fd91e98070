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

namespace {
// False when a group from `object` up (to one that ignores its parents) has the flag off.
bool allGroups(const SceneObject* object, bool CanvasGroup::*flag) {
    for (const SceneObject* o = object; o; o = o->Parent())
        if (auto* g = o->GetComponent<CanvasGroup>()) {
            if (!(g->*flag)) return false;
            if (g->ignoreParentGroups) break;
        }
    return true;
}
} // namespace

bool CanvasGroup::RaycastsAllowed(const SceneObject* object) { return allGroups(object, &CanvasGroup::blocksRaycasts); }
bool CanvasGroup::InteractableAt(const SceneObject* object) { return allGroups(object, &CanvasGroup::interactable); }

} // namespace Engine::UI
