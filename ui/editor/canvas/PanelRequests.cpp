#include "ui/editor/canvas/PanelRequests.h"

#include "core/Config.h"
#include "ui/editor/UILayout.h"
#include "ui/editor/bars/UIStatus.h"
#include "ui/editor/bars/UIToolBar.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/editor/panels/UITipManager.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/timeline/UITimeEditorHeader.h"

namespace Quorvel::UI {
namespace {
void RefreshLayoutLater() {
    if (UICanvasApp* app = UICanvasApp::Instance(); app && app->Layout) app->Layout->Refresh(true);
}
} // namespace

void PanelRequests::Follow() {
    EditorEvents& events = EditorEvents::Get();
    static int node = 0, param = 0, tutorial = 0, resized = 0, scrolled = 0, opened = 0, moved = 0, bookmark = 0,
               fullScreen = 0;
    EditorEvents::Follow(events.StatusShowsNode, node, [](const EditorEvents::NodePtr& n) {
        if (UICanvasApp* app = UICanvasApp::Instance(); app && app->Status)
            app->Status->Activate(UIStatus::EType::Node, n);
    });
    EditorEvents::Follow(events.StatusShowsParam, param, [](const std::string& path, const std::string& title) {
        if (UICanvasApp* app = UICanvasApp::Instance(); app && app->Status)
            app->Status->Activate(UIStatus::EType::Param, nullptr, path, title);
    });
    EditorEvents::Follow(events.TutorialAsked, tutorial, [](int step) {
        if (UITipManager* tips = UITipManager::Instance()) tips->ShowTutorial(step);
    });
    EditorEvents::Follow(events.PanelResized, resized, RefreshLayoutLater);
    EditorEvents::Follow(events.TimeBarScrolled, scrolled, [] {
        if (UICanvasApp* app = UICanvasApp::Instance()) app->SyncScrollWithTimebar();
    });
    EditorEvents::Follow(events.TimeLineOpened, opened, [] {
        if (UICanvasApp* app = UICanvasApp::Instance(); app && app->ToolBar) app->ToolBar->ActivateTime();
    });
    // The tool bar shows the time in landscape only.
    EditorEvents::Follow(events.TimeLineMoved, moved, [] {
        UICanvasApp* app = UICanvasApp::Instance();
        if (app && app->ToolBar && app->ToolBar->Time && Config::Instance().Orientation() == EOrientation::Landscape)
            app->ToolBar->Time->Refresh();
    });
    EditorEvents::Follow(events.BookmarkHovered, bookmark, [](bool hover) {
        if (UICanvasApp* app = UICanvasApp::Instance(); app && app->ToolBar) app->ToolBar->RefreshBookMark(hover);
    });
    EditorEvents::Follow(events.FullScreenChanged, fullScreen, [](bool entered) {
        if (UICanvasApp* app = UICanvasApp::Instance()) app->EnableLineMasks(!entered);
        RefreshLayoutLater();
    });
}

} // namespace Quorvel::UI
