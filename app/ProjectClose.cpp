#include "app/ProjectClose.h"

#include "core/AppServices.h"
#include "engine/log/Log.h"
#include "media/audio/AudioSampler.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeTree.h"
#include "model/playback/PrefetchManager.h"
#include "project/FileManager.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/hooks/AppHooks.h"
#include "vision/segment/SAM2.h"
#include "vision/segment/SAM2MaskFileProxy.h"
#include "vision/tracking/SFMUpdater.h"

#include <mutex>

namespace Quorvel {

void ProjectClose::Close() {
    auto& project = OpenProject::Current();
    if (!project.Root) return;
    Logic::SFMUpdater::Main().Stop(false);
    // The file manager saves, cleans only after a good save, destroys the tree and clears the
    // history; a failed save keeps the project open and its files.
    if (!Project::FileManager::Main().CloseProject(true)) {
        Engine::Log::Error("home: the project could not be saved; its files are kept");
        if (auto& info = UI::AppHooks::Get().Info) info("_save_failed", "_save_failed_info", "_ok");
        return;
    }
    if (project.Output) {
        std::lock_guard lock(Logic::NodeTree::Lock()); // the audio thread pulls the mix through it
        project.Output->Destroy();
    }
    if (Logic::AudioSampler* sampler = AppServices::Get().AudioSampler()) sampler->Release();
    Logic::PrefetchManager::Clean();
    if (UI::UICanvasApp* app = UI::UICanvasApp::Instance()) app->Deactivate(true);
    if (auto& home = UI::AppHooks::Get().ActivateHome) home();
    Data::SAM2::Destroy();
    Data::SAM2MaskFileProxy::DisposeAllInstances();
}

void ProjectClose::Install() {
    AppServices::Get().CloseProject = [] { Close(); };
}

} // namespace Quorvel
