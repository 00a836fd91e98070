#include "project/ProjectHooks.h"

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "project/Thumbnail.h"

namespace Quorvel::Project {

namespace {
using NodePtr = ProjectHooks::NodePtr;

ProjectHooks MakeDefaults() {
    ProjectHooks h;
    h.CompatibilityNotice = [] { QV_PENDING("UIHome compatibility notice"); };
    h.ShowInfo = [](const std::string& title, const std::string&) { QV_PENDING("UIDialog.ShowInfo " + title); };
    h.ShowLoading = [] { QV_PENDING("UIOverlay.ShowLoading"); };
    h.LoadingProgress = [](float, const std::string&) { QV_PENDING("UIOverlay.SetProgress"); };
    h.HideLoading = [](float) { QV_PENDING("UIOverlay.HideLoading"); };
    h.OpenEditor = [] { QV_PENDING("UIMgr.Activate"); };
    h.ShowHome = [](bool) { QV_PENDING("UIHome.Show"); };
    h.ThumbnailPNG = Thumbnail::RootPNG;
    h.ActivateMINI = [](const NodePtr&) { QV_PENDING("UIMINICanvas.Activate"); };
    h.OpenFolder = [](const std::string& folder) { return Engine::Platform::OpenFolder(folder); };
    return h;
}
} // namespace

ProjectHooks& ProjectHooks::Get() {
    static ProjectHooks hooks = MakeDefaults();
    return hooks;
}

void ProjectHooks::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::Project
