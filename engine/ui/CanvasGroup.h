#pragma once
// Opacity and interaction for a whole subtree: alphas multiply down the hierarchy; a group that
// is not interactable or does not block raycasts turns pointer hits off below it.
#include "engine/scene/Component.h"

namespace Engine {
class SceneObject;
}

namespace Engine::UI {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The product of the groups' alphas from `object` up (to a group that ignores its parents).
    static float AlphaOf(const SceneObject* object);
    static bool RaycastsAllowed(const SceneObject* object);
    static bool InteractableAt(const SceneObject* object);
};

} // namespace Engine::UI
