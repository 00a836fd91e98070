#pragma once
// The view region: the viewport over its background, the zoom and pan gestures and the
// refresh of the on-canvas tools after every time change, edit, zoom and pan.
#include "engine/scene/Component.h"

namespace Engine::UI {
class Image;
}

namespace Quorvel::UI {

class UIViewport;
class UIZoom;

class UIViewContainer : public Engine::Behaviour {
public:
    Engine::UI::Image* Bkg = nullptr;
    UIViewport* Viewport = nullptr;
    UIZoom* Zoom = nullptr;
    float CurHeight = 0.0f;

    // A new view region under `parent`.
    static UIViewContainer* Create(Engine::SceneObject* parent);

    void UpdateCurHeight();
    // The on-canvas tools (not built yet) are refreshed here; `wtime` is not used.
    void RefreshTool(float wtime);
    void DeactivateTool();
    void Undo();
    void Redo();
};

} // namespace Quorvel::UI
