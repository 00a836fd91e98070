#pragma once
// The overlay canvas, drawn over every other canvas: the modal dialog, the toast, the loading
// overlay, the bottom sheet and the touch indicator, one instance each. Escape closes the
// top-most open dialog or menu.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"

namespace Engine {
class SceneObject;
}

namespace Quorvel::UI {

class UIDlg;
class UIInfo;
class UILoading;
class UIOverlayMenu;
class UICursor;

class UIOverlay : public Engine::Behaviour {
public:
    static constexpr int SortingOrder = 100;

    // The overlay, made (with its canvas and widgets) on first use; null only without a scene.
    static UIOverlay* Instance();
    static UIOverlay* Create();
    // The overlay when it exists (never makes one).
    static UIOverlay* Existing();

    UIDlg* Dlg = nullptr;
    UIInfo* Info = nullptr;
    UILoading* Loading = nullptr;
    UIOverlayMenu* OverlayMenu = nullptr;
    UICursor* Cursor = nullptr;
    // The mark shown at the top right while an automatic save runs (hidden otherwise).
    Engine::SceneObject* AutoSaving = nullptr;
    Engine::UI::CanvasScaler* Scaler = nullptr;

    void Awake() override;
    void OnDestroy() override;

private:
    int escape_ = 0;
    int enter_ = 0;
    Engine::Handle<Engine::UI::EventSystem> events_;
};

} // namespace Quorvel::UI
