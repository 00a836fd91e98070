/*
 * Puts the shared overlay's loading circle up for an export and wires the stop callback to its
 * close button; while no overlay with a loading part exists, the fades go to the Config hooks
 * instead.
 */
#include "ui/mini/MINIExportOverlay.h"

#include "core/Config.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"

namespace Quorvel::UI {

void MINIExportOverlay::Show(std::function<void()> stop) {
    UIOverlay* overlay = UIOverlay::Existing();
    if (!overlay || !overlay->Loading) {
        if (Config::Hooks().LoadingFadeIn) Config::Hooks().LoadingFadeIn(0.9f);
        return;
    }
    overlay->Loading->FadeIn(0.9f, ELoadAnim::Circle, true, -1.0f);
    overlay->Loading->SetClose(std::move(stop));
}

void MINIExportOverlay::Hide() {
    UIOverlay* overlay = UIOverlay::Existing();
    if (overlay && overlay->Loading) overlay->Loading->FadeOut(0.25f);
    else if (Config::Hooks().LoadingFadeOut) Config::Hooks().LoadingFadeOut(0.25f);
}

} // namespace Quorvel::UI
