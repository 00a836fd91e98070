#pragma once
// The view region: the viewport over its background, the zoom and pan gestures, the refresh of
// the on-canvas tools after every time change, edit, zoom and pan, and in landscape the switch to
// full screen (the region moves over the whole editor, with its own undo and redo buttons).
#include "engine/scene/Component.h"

namespace Engine::UI {
class Button;
class Image;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIViewport;
class UIZoom;

class UIViewContainer : public Engine::Behaviour {
public:
    static constexpr float ButtonSize = 48.0f, ButtonInset = 12.0f;

    Engine::UI::Image* Bkg = nullptr;
    UIViewport* Viewport = nullptr;
    UIZoom* Zoom = nullptr;
    Engine::UI::Button* FullScreen = nullptr;
    Engine::UI::Image* ZoomIcon = nullptr; // "SVG/zoom" to enter, "SVG/close" to leave
    Engine::SceneObject* FullScreenUndoRedo = nullptr;
    float CurHeight = 0.0f; // the height in the landscape pane, restored when full screen ends

    // A new view region under `parent`.
    static UIViewContainer* Create(Engine::SceneObject* parent);

    // The region sits in the editor's full-screen container.
    bool IsFullScreen() const;
    // Enters or leaves full screen; nothing outside landscape.
    void OnFullScreen();
    void UpdateCurHeight();
    // The region's buttons for the editor's state, and the on-canvas tools (not built yet);
    // `wtime` is not used.
    void RefreshTool(float wtime);
    void DeactivateTool();
    void Undo();
    void Redo();

private:
    void refreshButtons();
};

} // namespace Quorvel::UI
