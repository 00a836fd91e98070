#include "ui/home/HomeServices.h"

#include "core/PlayerConfig.h"
#include "ui/hooks/AppHooks.h"
#include "ui/hooks/EditorEvents.h"
#include "core/remote/RemoteSettingsHooks.h"
#include "engine/log/Log.h"
#include "project/ProjectHooks.h"
#include "ui/home/HomeTemplates.h"
#include "ui/home/UICanvasHome.h"
#include "ui/home/UINotice.h"
#include "ui/home/UIPermissionPurpose.h"
#include "ui/home/UIProjectManager.h"
#include "ui/home/UIReleaseNotes.h"
#include "ui/home/UISetting.h"
#include "ui/editor/UILayout.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/files/UIFileChooser.h"
#include "ui/editor/newnode/DroppedFiles.h"

namespace Quorvel::UI {

void HomeServices::Install() {
    RegisterHomeTemplates();
    UICanvasHome* created = UICanvasHome::Create();
    // The overlay wires Escape and Enter to the open pages and dialogs: it is there from the
    // start, not only once something has needed it.
    UIOverlay::Instance();
    UIReleaseNotes::Create(created->Owner());
    UINotice::Create(created->Owner());
    UICanvasHome::ReleaseNotesCheck() = [] { UIReleaseNotes::CheckShowReleaseNotes(); };

    auto& app = AppHooks::Get();
    app.HomeActive = [] {
        UICanvasHome* home = UICanvasHome::Instance();
        return home && home->IsShown();
    };
    app.ActivateHome = [] {
        if (UICanvasHome* home = UICanvasHome::Instance()) home->Activate();
    };
    // Whatever opens the editor (a project from the library, a new project, a load started from
    // the command line or a drop) ends the home screen first.
    static int editorOpening = 0;
    EditorEvents::Follow(EditorEvents::Get().Opening, editorOpening, [](bool) {
        if (UICanvasHome* home = UICanvasHome::Instance(); home && home->IsShown()) home->Deactivate();
    });
    app.SetNewVersionBadge = [](bool shown) {
        if (UICanvasHome* home = UICanvasHome::Instance()) home->ShowNewVersion(shown);
    };
    app.SettingsOpen = [] {
        UICanvasHome* home = UICanvasHome::Instance();
        return home && home->Setting && home->Setting->IsShown();
    };
    app.CloseSettings = [] {
        if (UICanvasHome* home = UICanvasHome::Instance(); home && home->Setting) home->Setting->Deactivate();
    };
    app.ClosePermissionPanels = [] {
        if (UIPermissionPurpose* panel = UIPermissionPurpose::Existing()) panel->Deactivate();
    };

    UIFileChooser::Host() = []() -> Engine::SceneObject* {
        UICanvasHome* home = UICanvasHome::Instance();
        return home && home->IsShown() ? home->Owner() : nullptr;
    };
    DroppedFiles::Taker() = [](const std::string& path) {
        UICanvasHome* home = UICanvasHome::Instance();
        return home && home->OnDrop(path);
    };

    auto& project = Project::ProjectHooks::Get();
    // A project from before the oldest data version read without loss: the full editor warns
    // once at opening; MINI mode shows only what the author exposed and says nothing.
    project.CompatibilityNotice = [] {
        if (PlayerConfig::HomeMode() != EHomeMode::PRO) return;
        if (auto& info = AppHooks::Get().Info) info("_info_old_project_title", "_info_old_project", "_ok");
    };
    project.ShowHome = [](bool shown) {
        UICanvasHome* home = UICanvasHome::Instance();
        if (!home) return;
        if (shown) home->Activate();
        else home->Deactivate();
    };

    auto& remote = RemoteSettingsHooks::Get();
    remote.RefreshHomeButtons = [] {
        if (UICanvasHome* home = UICanvasHome::Instance()) home->RefreshBtn();
    };
    remote.ActivateNotice = [](const std::string& text) {
        if (UINotice* notice = UINotice::Instance()) notice->Activate(text);
    };
}

bool HomeServices::Ready() {
    UICanvasHome* home = UICanvasHome::Instance();
    return home && home->Ready();
}

} // namespace Quorvel::UI
