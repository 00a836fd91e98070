// The application object's reaction to pausing and to quitting.
#include "account/store/OSSManager.h"
#include "app/App.h"

#include "ui/hooks/AppHooks.h"
#include "ui/export/UIExportEditor.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIOverlay.h"
#include "ui/mini/UIMINICanvas.h"
#include "ui/timeline/TimelinePanels.h"
#include "core/Context.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/Logger.h"
#include "core/StringTable/StringTable.h"
#include "core/URLManager.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "media/QVAssetVideo.h"
#include "media/audio/AudioSampler.h"
#include "media/export/Exporter.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Playback.h"
#include "model/playback/PrefetchManager.h"
#include "ops/OPManager.h"
#include "project/FileManager.h"
#include "render/GlobalCamera.h"
#include "render/RenderManager.h"
#include "vision/segment/SAM2.h"
#include "vision/segment/SAM2MaskFileProxy.h"


namespace Quorvel {

namespace {
// The export screen, where it shows, closes without its animation.
void CloseExportScreen() {
    if (UI::UIExportEditor* screen = UI::UIExportEditor::Instance(); screen && screen->Shown())
        screen->Deactivate(false);
}
} // namespace

// Not while the home screen, the template player, a batch export or an export is showing, not
// in a run that only plays, and not for a new project nobody touched (no layer, no edit, never
// saved): quitting would otherwise leave an empty project behind at every start.
bool App::SaveAllowed() const {
    if (!OpenProject::Current().Root || FileManager().PlayOnly()) return false;
    auto setting = OpenProject::Current().Root->GetProp<Data::DataProjectSetting>();
    const bool neverSaved = !setting || setting->ProjectGUID.empty();
    if (neverSaved && OpenProject::Current().Root->Children().empty() && OPMgr().UndoCount() == 0) return false;
    if (OpenProject::Current().Context &&
        // Nothing done in MINI mode is saved: the project keeps its own media and values.
        (OpenProject::Current().Context->IsHome() || OpenProject::Current().Context->IsTP() ||
         OpenProject::Current().Context->IsMINI() || OpenProject::Current().Context->UIState() == EUIState::Export))
        return false;
    return !UI::AppHooks::Get().BatchExportShown();
}

void App::OnApplicationPause(bool paused) {
    Engine::Prefs::SetInt("CrashCheck", 1);
    if (Env::IsIphone() && paused) Engine::Prefs::SetInt("PauseCheck", 1);
    UI::AppHooks::Get().ClosePermissionPanels();
    if (Env::IsPC() || !paused) return;

    if (SaveAllowed()) {
        FileManager().SaveProject(true, true);
        Logger::Flush();
    }
    if ((OpenProject::Current().Context && OpenProject::Current().Context->IsHome()) || !OpenProject::Current().Root)
        return;
    if (Env::IsAndroid()) {
        CloseExportScreen();
        Logic::Playback::Pause(); // frame cache, frame-cache file and prefetch files
        UI::TimelinePanels::RefreshNodeStripIcons();
    } else {
        if (OpenProject::Current().FetchMgr) OpenProject::Current().FetchMgr->StopPlaying(false);
        // The decoders reopen on the next request after the pause.
        std::vector<std::shared_ptr<Logic::NodeMediaVideo>> videos;
        OpenProject::Current().Root->GetAllVideoMedias(videos);
        for (const auto& v : videos)
            if (v && v->AssetVideo) v->AssetVideo->ReleaseNative();
    }
}

bool App::OnCloseRequest() {
    UI::UIOverlay* overlay = UI::UIOverlay::Existing();
    UI::UIDlg* dlg = overlay ? overlay->Dlg : nullptr;
    if (closeAsked_ && dlg && dlg->Shown()) return false; // the question waits for its answer
    closeAsked_ = false;
    if (!(Env::IsIphone() || Env::IsPC()) || !SaveAllowed()) return true;
    // Saved at the end of the frame, once the frame's input has landed, as the quit would save
    // it; the quit then has nothing new to check. (The window's close and SDL's quit of one
    // click come in the same frame.)
    closePending_ = true;
    return false;
}

void App::FinishClose() {
    closePending_ = false;
    if (!SaveAllowed()) {
        Engine::Application::Quit();
        return;
    }
    if (FileManager().SaveProject(true, false)) {
        closeSavedAt_ = OPMgr().RecordedChanges();
        Engine::Application::Quit();
        return;
    }
    Engine::Log::Error("the project could not be saved at the window's close");
    UI::UIOverlay* overlay = UI::UIOverlay::Existing();
    UI::UIDlg* dlg = overlay ? overlay->Dlg : nullptr;
    if (!dlg) { // nowhere to ask
        Engine::Application::Quit();
        return;
    }
    closeAsked_ = true;
    dlg->ActivateAsk(
        true, Extension::LocString("_save_failed"), Extension::LocString("_close_unsaved_info"),
        Extension::LocString("_close_unsaved"), Extension::LocString("_keep_open"),
        [this] {
            closeAsked_ = false;
            closeUnsaved_ = true;
            Engine::Application::Quit();
        },
        [this] { closeAsked_ = false; });
}

void App::OnApplicationQuit() {
    if (quitDone_) return;
    quitDone_ = true;
    Logger::Flush();
    Logger::Destroy();
    // Decided before the history goes: an edited project is saved below, unless the window's
    // close saved it at the end of the last frame and nothing was recorded since.
    const bool savedAtClose = closeSavedAt_ && *closeSavedAt_ == OPMgr().RecordedChanges();
    const bool save = (Env::IsIphone() || Env::IsPC()) && SaveAllowed();

    FileManager().CleanTempFiles();
    Logic::PrefetchManager::Clean();
    Account::OSSManager::Instance().CancelThread(); // a running share transfer ends and reports nothing

    OPMgr().ClearUndoStack();
    OPMgr().ClearRedoStack();
    Logic::Playback::ClearFrameCache();

    auto& hooks = UI::AppHooks::Get();
    if (hooks.BatchExportShown()) hooks.CloseBatchExporter();
    else if (Exporter) Exporter->Stop(false);

    Renderer::GlobalCamera::DestroyBuffers();
    Renderer::RenderManager::Stop();
    if (AudioSampler) {
        AudioSampler->Dispose();
        // The audio thread must not pull from a tree that is about to go.
        AudioSampler->Release();
    }

    if (save && !closeUnsaved_) {
        if (!savedAtClose && !FileManager().SaveProject(true, false))
            Engine::Log::Error("the project could not be saved at quit");
        CloseExportScreen();
    }

    Logic::Playback::Stop(); // the frame-cache file, prefetch files and the preview
    if (UI::UIMINICanvas* mini = UI::UIMINICanvas::Existing();
        mini && OpenProject::Current().Context && OpenProject::Current().Context->IsMINI())
        mini->DeletePickedAsset();
    Data::SAM2MaskFileProxy::DisposeAllInstances();
    Data::SAM2::Destroy();

    OpenProject::Current().DestroyTree();
}

void App::OnDestroy() {
    if (eventHook_) Engine::Application::RemoveHook(eventHook_);
    Engine::Application::SetCloseHandler(nullptr);
    eventHook_ = 0;
    App* self = this;
    if (Instance() == self) SetInstance(nullptr);
    stringTable_.reset();
}

} // namespace Quorvel
