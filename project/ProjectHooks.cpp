#include "project/ProjectHooks.h"

#include "engine/platform/Platform.h"
#include "project/Thumbnail.h"

namespace Quorvel::Project {

namespace {
using NodePtr = ProjectHooks::NodePtr;

ProjectHooks MakeDefaults() {
    // The program installs the dialogs, the overlay and the screens; without them (a command-line
    // verb, a test) loading and saving show nothing and open no screen.
    ProjectHooks h;
    h.CompatibilityNotice = [] {};
    h.ShowInfo = [](const std::string&, const std::string&) {};
    h.ShowLoading = [] {};
    h.LoadingProgress = [](float, const std::string&) {};
    h.HideLoading = [](float) {};
    h.OpenEditor = [] {};
    h.ShowHome = [](bool) {};
    h.ThumbnailPNG = Thumbnail::RootPNG;
    h.ActivateMINI = [](const NodePtr&) {};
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
