/*
 * Fills one shared hook table with callbacks that do nothing or give a fixed answer, built on the
 * first Get and handed out by reference, so an installer that assigns a member changes it for the
 * whole program. MakeDefaults sets every member, which lets callers invoke a hook without testing
 * it; calling an empty std::function would throw.
 */
#include "ui/hooks/AppHooks.h"

#include "core/AppServices.h"
#include "core/Context.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/playback/FetchManager.h"

namespace Quorvel::UI {
namespace {

AppHooks MakeDefaults() {
    AppHooks h;
    h.HomeActive = [] { return false; };
    h.ActivateEditor = [](bool init) {
        // Fetch manager and context are both pointers that may still be null, and then the call
        // does nothing.
        if (init && OpenProject::Current().FetchMgr && OpenProject::Current().Context)
            OpenProject::Current().FetchMgr->SetNode(OpenProject::Current().Context->Node);
    };
    h.HideExportEditorAndTimeBar = [] {};
    h.Bkg = [](int) { return Data::Color(0.2f, 0.2f, 0.2f, 1.0f); };
    // onOk is dropped, so without a dialog the question counts as not confirmed.
    h.Ask = [](bool, const std::string&, const std::string&, const std::string&, const std::string&,
               std::function<void()>) {};
    h.Info = [](const std::string&, const std::string&, const std::string&) {};
    h.BatchExporterActivate = [](const std::string&, bool) {};
    h.BatchExportShown = [] { return false; };
    h.CloseBatchExporter = [] {};
    // No home screen yet: leaving a project starts an empty one, as the home screen's new-project
    // button would.
    h.ActivateHome = [] { AppServices::Get().NewProject(); };
    h.RelayoutMINI = [] {};
    h.WebViewOpen = [] { return false; };
    h.CloseWebView = [] {};
    h.ClosePermissionPanels = [] {};
    h.SetNewVersionBadge = [](bool) {};
    h.GoHome = [] {};
    h.FeedbackOpen = [] { return false; };
    h.CloseFeedback = [] {};
    h.SettingsOpen = [] { return false; };
    h.CloseSettings = [] {};
    h.LoadingShown = [] { return false; };
    h.EditKeysHeld = [] { return false; };
    h.VideoImportingShown = [] { return false; };
    h.ShowVideoImporting = [](const std::string&, float) {};
    h.CloseVideoImporting = [] {};
    return h;
}

} // namespace

AppHooks& AppHooks::Get() {
    static AppHooks hooks = MakeDefaults();
    return hooks;
}

// Assigns into the same object, so references from Get stay valid while installed hooks are lost.
void AppHooks::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::UI
