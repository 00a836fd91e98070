/*
 * Gives a screen root's canvas scaler a 720 by 1280 portrait reference and its landscape mirror;
 * nothing happens without a root or a scaler.
 */
#include "ui/mini/MINIOrientation.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasScaler.h"

namespace Quorvel::UI {

void MINIOrientation::FitScaler(Engine::SceneObject* root) {
    auto* scaler = root ? root->GetComponent<Engine::UI::CanvasScaler>() : nullptr;
    if (!scaler) return;
    scaler->referenceResolution = {720.0f, 1280.0f};
    scaler->landscapeReferenceResolution = {1280.0f, 720.0f};
}

} // namespace Quorvel::UI
