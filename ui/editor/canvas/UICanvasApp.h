#pragma once
// The root of the project editor's UI (App.UIMgr): holds the regions, builds them for the
// screen orientation, opens the editor when a project has loaded (and again after each
// orientation change), re-shows the panels after every edit, undo and redo, saves the project
// while the user is idle, and opens the new-node menu.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {
class EventSystem;
class CanvasScaler;
class Canvas;
class Image;
class RectTransform;
} // namespace Engine::UI

namespace Quorvel {
class Context;
}

namespace Quorvel::UI {

class UIAdjust;
class UIPropContainer;
class UITimeBar;
class UITimeEditor;
class UIViewContainer;
class UIStatus;
class UIToolBar;
class UIExplorer;
class UIParamEditor;
class UILayerManager;
class UILayout;
class UILayoutSplit;

class UICanvasApp : public Engine::Behaviour {
public:
    // The reference sizes of the canvas scaler by orientation.
    static constexpr float RefPortraitW = 850.0f, RefLandscapeW = 1800.0f, RefH = 600.0f;
    static constexpr float ViewHeightPortrait = 0.3333f, ViewHeightLandscape = 0.4f;
    // The tool bar and the time bar share the bottom band (UILayout.BottomHeight).
    static constexpr float StatusHeight = 60.0f, ToolBarHeight = 80.0f;
    // The landscape split: the width of the right pane in 1/1800 of the canvas width.
    static constexpr float DefaultSplit = 1050.0f;

    static UICanvasApp* Instance();

    Engine::UI::CanvasScaler* AppCanvasScaler = nullptr;
    Engine::UI::Canvas* _Canvas = nullptr;
    Engine::UI::RectTransform* Portrait = nullptr;
    Engine::UI::RectTransform* LandscapeLeft = nullptr;
    Engine::UI::RectTransform* LandscapeRight = nullptr;
    Engine::UI::RectTransform* LandscapeFull = nullptr;
    // The parents of screen-space lines over the left pane, the right pane and the whole canvas;
    // the two panes' clip their lines except while the view is in full screen.
    Engine::UI::RectTransform* LineContainerLeft = nullptr;
    Engine::UI::RectTransform* LineContainerRight = nullptr;
    Engine::UI::RectTransform* LineContainerFull = nullptr;
    Engine::UI::Image* LeftBkg = nullptr;
    Engine::UI::Image* RightBkg = nullptr;
    Engine::UI::Image* Bkg = nullptr;
    Engine::UI::Image* Cover = nullptr;
    Engine::UI::RectTransform* Helper = nullptr;

    UIViewContainer* _View = nullptr;
    UIStatus* Status = nullptr;
    Engine::SceneObject* StatusLeft = nullptr;
    Engine::SceneObject* NodeContainer = nullptr;
    Engine::SceneObject* TimeBar = nullptr;
    Engine::SceneObject* TimeEditor = nullptr;
    Engine::SceneObject* PropContainer = nullptr;
    UIParamEditor* ParamEditor = nullptr;
    UIToolBar* ToolBar = nullptr;
    UILayout* Layout = nullptr;
    UIAdjust* Adjust = nullptr;
    // The layer manager, made hidden on the overlay canvas on first use (null without one).
    UILayerManager* LayerManager();
    // The time bar and clip editor of the built regions; null while the regions are rebuilt.
    UITimeBar* TimeBarPanel() const;
    UIPropContainer* PropPanel() const;
    UITimeEditor* ClipEditorPanel() const;
    // The handle at the bottom of the view region that sets its height (and the pane split).
    UILayoutSplit* Split = nullptr;
    static constexpr float SplitHeight = 16.0f, MinViewHeight = 120.0f;

    // Makes the editor canvas (hidden until the first activation).
    static UICanvasApp* Create();

    // The view region of the current state: the MINI screen's while MINI is shown.
    UIViewContainer* View() const;
    // The orientation the regions were built for.
    bool BuiltLandscape() const { return builtLandscape_; }
    bool IsShown() const;
    // A dialog or menu is open or a text field has the focus: the editing keys (undo, redo,
    // delete) belong to it, not to the project.
    bool EditKeysHeld() const;
    bool IsLandscape() const;

    void Activate(bool init);
    void Deactivate(bool force);
    void ResetUI(const std::shared_ptr<Context>& context, bool resetSelectTimeNode);
    void ResetLayout(std::function<void()> cb);
    // Outside MINI mode, the property panel re-places (refresh) or rebuilds (reset) its key marks.
    void RefreshKeyFrames();
    void ResetKeyFrames();
    // The property panel's key strips follow the time bar's scroll.
    void SyncScrollWithTimebar();
    // Clipping of the left and right line containers (off while the view is in full screen).
    void EnableLineMasks(bool on);
    // The export screen's layout, `t` from 0 (the editor's) to 1: in landscape the view region
    // grows down to the bottom band over the status bar, node strip and clip editor, and the tool
    // bar grows over the time bar to ExportToolBarHeight; in portrait the node strip fades out.
    static constexpr float ExportToolBarHeight = 180.0f;
    void SetExportLayout(float t);
    float ExportLayout() const { return exportLayout_; }

    // The new-node menu.
    bool OpenNodeMenu();
    bool OpenNodeMenuForSequencer();
    void OnCreateNode(const std::string& path);
    void _NewMedia(const std::string& path);
    UIExplorer* NodeMenu() const { return popup_; }

    // Seconds since the last auto-save, activation or deactivation.
    float ElapsedTime() const { return elapsedTime_; }

    // The Delete key: removes the selected keys of the property panel's rows, else the current
    // layer (never the root); nothing while a dialog or menu is open or the editor is not shown.
    void OnDeleteKey();
    // Ctrl+D: duplicates the current layer, as the layer menu's Duplicate does; the same guard.
    void OnDuplicateKey();
    // Ctrl+C: copies the selected prop, as its menu's Copy does; Ctrl+V: pastes what was copied
    // onto the current layer, as the selected prop's (else the first prop's) menu's Paste does.
    // The layer keys' guard.
    void OnCopyKey();
    void OnPasteKey();
    // Ctrl+S: saves the project now, with the saving mark, as the auto-save does.
    void OnSaveKey();
    // Tells the person the open project could not be saved (the file on disk is the last save).
    static void ShowSaveFailed();
    // Whether the layer keys (Delete, Ctrl+D, Ctrl+C, Ctrl+V) act on the layer tree now.
    bool LayerKeysActive() const;

    void Update() override;
    void OnDestroy() override;

private:
    void _Activate();
    void postBuild();
    void buildRegions();
    void placeRegions();
    void regionsPlaced();
    void viewHeightSet();
    void destroyRegions();
    void closeMenus();
    bool openMenu(bool sequencer);
    void autoSave();
    void saveWithTheMark(int delayFrames, const char* words);
    void hideLinesUnderMenu();

    float elapsedTime_ = 0.0f;
    float elapsedTime2_ = 0.0f;
    int waitFrames_ = -1; // >= 0 while waiting to re-activate

    UIExplorer* popup_ = nullptr;
    bool builtLandscape_ = true;
    float viewHeight_ = 0.0f; // canvas units; 0 until the first placement or after a rebuild
    float exportLayout_ = 0.0f;
    Engine::Handle<Engine::UI::EventSystem> events_;
    Engine::Handle<UILayerManager> layerManager_;
    std::vector<int> shortcuts_;
};

} // namespace Quorvel::UI
