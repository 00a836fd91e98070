#include "ui/hooks/AppHooks.h"

#include "core/AppServices.h"
#include "core/Context.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/ProjectConfig.h"
#include "model/nodes/Node.h"
#include "model/playback/FetchManager.h"

#include <algorithm>

namespace Quorvel::UI {
namespace {

// Moves the selected layer's play head by `delta` frames within its span and shows that frame.
void StepFrame(int delta) {
    QV_PENDING("UITimeBar frame jumps (the preview steps the selected layer)");
    if (!OpenProject::Current().Context || !OpenProject::Current().FetchMgr) return;
    auto node = OpenProject::Current().Context->Node;
    if (!node) return;
    const float fps = Quorvel::ProjectConfig::Instance().FPS();
    if (!(fps > 0.0f)) return;
    const int total = OpenProject::Current().FetchMgr->GetTotalFrame(node);
    const int target = std::clamp(node->GetCurFrame() + delta, 0, std::max(0, total - 1));
    node->LocalTime = static_cast<float>(target) / fps;
    OpenProject::Current().FetchMgr->DoSeekImmediately(node);
}

AppHooks MakeDefaults() {
    AppHooks h;
    h.HomeActive = [] { return false; };
    h.ActivateEditor = [](bool init) {
        QV_PENDING("UICanvasApp.Activate");
        if (init && OpenProject::Current().FetchMgr && OpenProject::Current().Context)
            OpenProject::Current().FetchMgr->SetNode(OpenProject::Current().Context->Node);
    };
    h.HideExportEditorAndTimeBar = [] { QV_PENDING("UICanvasApp: hide the export editor and the time bar"); };
    h.ExportEditorOpen = [] { return false; };
    h.CloseExportEditor = [] { QV_PENDING("UIExportEditor.Deactivate"); };
    h.JumpPrevFrame = [] { StepFrame(-1); };
    h.JumpNextFrame = [] { StepFrame(1); };
    h.Bkg = [](int) {
        QV_PENDING("UIStyle.Bkg");
        return Data::Color(0.2f, 0.2f, 0.2f, 1.0f);
    };
    h.Ask = [](bool, const std::string& title, const std::string&, const std::string&, const std::string&,
               std::function<void()>) { QV_PENDING("UIDlg.Ask (" + title + ")"); };
    h.Info = [](const std::string& title, const std::string&, const std::string&) {
        QV_PENDING("UIDlg.Info (" + title + ")");
    };
    h.BatchExporterActivate = [](const std::string&, bool) { QV_PENDING("UIBatchExporter.Activate"); };
    h.BatchExportShown = [] { return false; };
    h.CloseBatchExporter = [] { QV_PENDING("UIBatchExporter.Deactivate"); };
    // No home screen yet: leaving a project starts an empty one, as the home screen's new-project
    // button would.
    h.ActivateHome = [] { AppServices::Get().NewProject(); };
    h.RelayoutTP = [] {};
    h.WebViewOpen = [] { return false; };
    h.CloseWebView = [] { QV_PENDING("UIWebview.Close"); };
    h.ClosePermissionPanels = [] { QV_PENDING("UIPermissionPurpose.Close"); };
    h.SetNewVersionBadge = [](bool) { QV_PENDING("UICanvasHome NewVersion badge"); };
    h.GoHome = [] { QV_PENDING("UIToolBar.OnHome"); };
    h.FeedbackOpen = [] { return false; };
    h.CloseFeedback = [] { QV_PENDING("UIFeedback.Deactivate"); };
    h.SettingsOpen = [] { return false; };
    h.CloseSettings = [] { QV_PENDING("UISetting.Deactivate"); };
    h.RefreshNodeStripIcons = [] { QV_PENDING("UINodeContainer.RefershAllIcons"); };
    h.DeletePickedAsset = [] {};
    h.LoadingShown = [] { return false; };
    h.LoadingHasTitle = [] { return false; };
    h.VideoImportingShown = [] { return false; };
    h.ShowVideoImporting = [](const std::string&, float) { QV_PENDING("UIVideoImporting.Show"); };
    h.CloseVideoImporting = [] { QV_PENDING("UIVideoImporting.Deactivate"); };
    return h;
}

} // namespace

AppHooks& AppHooks::Get() {
    static AppHooks hooks = MakeDefaults();
    return hooks;
}

void AppHooks::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::UI
