#pragma once
// The view region: the viewport over its background, the zoom and pan gestures, the refresh of
// the on-canvas tools after every time change, edit, zoom and pan, and in landscape the switch to
// full screen (the region moves over the whole editor, with its own undo and redo buttons).
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <functional>
#include <string>

namespace Engine::UI {
class Button;
class Image;
} // namespace Engine::UI

namespace Quorvel::UI {

class UISelectionBox;
class UIViewport;
class UIZoom;
class UIViewTool;
class UITransform;
class UITransform3D;
class UIPathEditor;
class UIShape;
class UIShape2;
class UIParticulate;
class UIToolText;
class UIColorMonitor;
class UIPuppet;
class UIMeshWarp;
class UIFaceDIY;
class UIToolAudio;
class UIBoundViewer;
class UIRangeTool;
class UICenterViewer;
class UIStartEndViewer;
class UIScreenPointViewer;
class UIRotViewer;
class UILineContainer;

class UIViewContainer : public Engine::Behaviour {
public:
    static constexpr float ButtonSize = 48.0f, ButtonInset = 12.0f;

    // The view region the editor shows now (the MINI screen's while MINI shows), as the editor
    // root tells it; null without a root.
    static UIViewContainer* Shown();
    static void SetShown(std::function<UIViewContainer*()> shown);

    Engine::UI::Image* Bkg = nullptr;
    UIViewport* Viewport = nullptr;
    UIZoom* Zoom = nullptr;
    Engine::UI::Button* FullScreen = nullptr;
    Engine::UI::Image* ZoomIcon = nullptr; // "SVG/zoom" to enter, "SVG/close" to leave
    Engine::SceneObject* FullScreenUndoRedo = nullptr;
    float CurHeight = 0.0f; // the height in the landscape pane, restored when full screen ends
    // Where this region's tools put their guide lines (a UILineContainer of the region's own
    // canvas); none: the editor canvas's right line container.
    Engine::SceneObject* LineContainer = nullptr;

    // The on-canvas tools, one instance each over the viewport (null: a tool not built here).
    UITransform* Trans = nullptr;
    UITransform3D* Trans3D = nullptr;
    UIViewTool* CameraTracker = nullptr;
    UIPathEditor* PathEditor = nullptr;
    UIShape* Shape = nullptr;
    UIShape2* Shape2 = nullptr;
    UIViewTool* SAM2 = nullptr;
    UIParticulate* ThreeDParticle = nullptr;
    UIToolText* TextTool = nullptr;
    UIViewTool* PaintTool = nullptr;
    UIViewTool* PaintFlowTool = nullptr;
    UIViewTool* PaintRotoTool = nullptr;
    UIColorMonitor* ColorMonitor = nullptr;
    UIPuppet* PuppetTool = nullptr;
    UIMeshWarp* MeshWarp = nullptr;
    UIFaceDIY* FaceTool = nullptr;
    UIToolAudio* AudioTool = nullptr;
    UIBoundViewer* BoundViewer = nullptr;
    UIRangeTool* RangeTool = nullptr;
    UICenterViewer* CenterViewer = nullptr;
    UIStartEndViewer* StartEndViewer = nullptr;
    UIViewTool* MotionTrackerViewer = nullptr;
    UIScreenPointViewer* ScreenPointViewer = nullptr;
    UIRotViewer* RotViewer = nullptr;
    // The tool of a field name ("Trans", "CenterViewer", ...), or null.
    UIViewTool* Tool(const std::string& name) const;

    // A new view region under `parent`.
    static UIViewContainer* Create(Engine::SceneObject* parent);

    // The region sits in the editor's full-screen container.
    bool IsFullScreen() const;
    // Enters or leaves full screen; nothing outside landscape.
    void OnFullScreen();
    void UpdateCurHeight();
    // The region's buttons for the editor's state, and every active on-canvas tool in the fixed
    // order; `wtime` is not used.
    void RefreshTool(float wtime);
    void DeactivateTool();
    void Undo();
    void Redo();
    // The line container the region's tools draw their lines into: the region's own, else the
    // editor canvas's right one (null when neither is there).
    UILineContainer* Lines() const;
    // The tools' lines are clipped to the region, as its handles are.
    void Update() override;
    // The rubber band this region's tools draw a selection with: made over the editor canvas on
    // first use (null without one) and gone with the region. SelectionBoxMade makes none.
    UISelectionBox* SelectionBox();
    UISelectionBox* SelectionBoxMade() const;
    void OnDestroy() override;

private:
    void refreshButtons();
    Engine::Handle<UISelectionBox> selectionBox_;
};

} // namespace Quorvel::UI
