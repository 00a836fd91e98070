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
        if (init && OpenProject::Current().FetchMgr && OpenProject::Current().Context)
            OpenProject::Current().FetchMgr->SetNode(OpenProject::Current().Context->Node);
    };
    h.HideExportEditorAndTimeBar = [] {};
    h.ExportEditorOpen = [] { return false; };
    h.CloseExportEditor = [] {};
    h.JumpPrevFrame = [] { StepFrame(-1); };
    h.JumpNextFrame = [] { StepFrame(1); };
    h.Bkg = [](int) { return Data::Color(0.2f, 0.2f, 0.2f, 1.0f); };
    h.Ask = [](bool, const std::string&, const std::string&, const std::string&, const std::string&,
               std::function<void()>) {};
    h.Info = [](const std::string&, const std::string&, const std::string&) {};
    h.BatchExporterActivate = [](const std::string&, bool) {};
    h.BatchExportShown = [] { return false; };
    h.CloseBatchExporter = [] {};
    // No home screen yet: leaving a project starts an empty one, as the home screen's new-project
    // button would.
    h.ActivateHome = [] { AppServices::Get().NewProject(); };
    h.RelayoutTP = [] {};
    h.WebViewOpen = [] { return false; };
    h.CloseWebView = [] {};
    h.ClosePermissionPanels = [] {};
    h.SetNewVersionBadge = [](bool) {};
    h.GoHome = [] {};
    h.FeedbackOpen = [] { return false; };
    h.CloseFeedback = [] {};
    h.SettingsOpen = [] { return false; };
    h.CloseSettings = [] {};
    h.DeletePickedAsset = [] {};
    h.LoadingShown = [] { return false; };
    h.EditKeysHeld = [] { return false; };
    h.LoadingHasTitle = [] { return false; };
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

void AppHooks::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::UI
