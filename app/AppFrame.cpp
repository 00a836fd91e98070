// The application object's work in every frame: keys and the managers' steps, then the late
// checks.
#include "app/App.h"
#include "app/ShellServices.h"

#include "ui/hooks/AppHooks.h"
#include "model/ProjectConfig.h"
#include "core/Config.h"
#include "core/Context.h"
#include "core/Env.h"
#include "engine/app/Application.h"
#include "engine/app/Redraw.h"
#include "engine/app/Time.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/ui/EventSystem.h"
#include "media/export/Exporter.h"
#include "model/OpenProject.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Frame.h"
#include "ops/DataUpdater.h"
#include "ops/OPManager.h"
#include "project/FileManager.h"
#include "render/tasks/OwedPictures/OwedPictures.h"
#include "vision/tracking/SFMUpdater.h"
#include "vision/tracking/TrackingUpdater.h"
#include "ui/timeline/TimelinePanels.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace Quorvel {

using Engine::Input;
using Engine::Key;

namespace {

// One manager's step; a failure is logged and the other managers still run this frame.
void Guarded(const char* what, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string(what) + " failed: " + e.what());
    } catch (...) {
        Engine::Log::Error(std::string(what) + " failed");
    }
}

// The editor's shortcuts act only on the desktop and in the editor states.
bool ShortcutsApply() {
    return Env::IsPC() && OpenProject::Current().Context && OpenProject::Current().Context->DoShortcut();
}

void TogglePlaying() {
    auto& fetch = OpenProject::Current().FetchMgr;
    if (!fetch) return;
    if (fetch->IsPlaying()) fetch->StopPlaying(true);
    else fetch->Play();
}

} // namespace

void App::Update() {
    HandleBackKey();
    HandleShortcuts();
    StepManagers();
}

void App::HandleBackKey() {
    if (!Env::IsAndroid() || !OpenProject::Current().Context || !Input::GetKeyDown(Key::Back)) return;
    auto& hooks = UI::AppHooks::Get();
    if (OpenProject::Current().Context->IsProject()) {
        hooks.GoHome();
        return;
    }
    if (hooks.FeedbackOpen()) hooks.CloseFeedback();
    else if (hooks.SettingsOpen()) hooks.CloseSettings();
    else Engine::Application::Quit();
}

void App::HandleShortcuts() {
    // The shortcuts go through the event system, which reads the keys as this frame's events (a
    // chord pressed and released within one frame still counts) and keeps plain keys from a
    // focused text field. They are put on again when the scene's event system is a new one.
    Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current();
    if (!events || shortcuts_.Get() == events) return;
    shortcuts_ = Engine::Handle<Engine::UI::EventSystem>(events);
    const auto when = [](void (*action)()) {
        return [action] {
            if (ShortcutsApply()) action();
        };
    };
    const auto undo = [] {
        if (!UI::AppHooks::Get().EditKeysHeld()) OPMgr().Undo();
    };
    const auto redo = [] {
        if (!UI::AppHooks::Get().EditKeysHeld()) OPMgr().Redo();
    };
    events->AddShortcut(Key::Z, true, false, when(undo));
    for (bool shift : {false, true}) events->AddShortcut(Key::Y, true, shift, when(redo));
    events->AddShortcut(Key::Z, true, true, when(redo));
    events->AddShortcut(Key::Space, false, false, when(TogglePlaying), false, true);
    events->AddShortcut(Key::Left, false, false, when([] { UI::TimelinePanels::JumpFrame(-1); }), false, true);
    events->AddShortcut(Key::Right, false, false, when([] { UI::TimelinePanels::JumpFrame(1); }), false, true);
}

void App::StepManagers() {
    // The order is this host's: the edited layers' pictures, the export (it drives the tree
    // itself), then the file loads, the preview and the operation queue. The dispatcher steps in its own late hook.
    Guarded("FollowOpenProjectAudio", [] { FollowOpenProjectAudio(); });
    // The layers the last frame's value steps changed are drawn here, not inside the events.
    Guarded("DataUpdater.DrawPending", [] { DataUpdater().DrawPending(); });
    if (Exporter) Guarded("Exporter.Update", [] { Exporter->Update(); });
    Guarded("FileManager.Update", [] { FileManager().Update(); });
    if (OpenProject::Current().FetchMgr) {
        Guarded("FetchManager.Update", [] { OpenProject::Current().FetchMgr->Update(); });
        // Preview frames still being made (one or two engine frames each) go on without the
        // frame loop's wait, so a window plays as fast as the pictures get made. They finish in
        // the frame's drawing, so the window draws until they have (a stop's last seek included).
        if (OpenProject::Current().FetchMgr->MakingFrames()) {
            Engine::Application::HurryNextFrame();
            Engine::Redraw::Request();
        }
    }
    Guarded("OwedPictures.Update", [] { Renderer::OwedPictures::Update(); });
    Guarded("OPManager.Update", [] { OPMgr().Update(); });
    Guarded("Config.UpdateResampling", [] { ProjectConfig::Instance().UpdateResampling(); });
}

void App::LateUpdate() {
    Guarded("TrackingUpdater.Update", [] { Logic::TrackingUpdater::Main().Update(); });
    Guarded("SFMUpdater.Update", [] { Logic::SFMUpdater::Main().Update(); });
    CheckPickingWatchdog();
    CheckOrientation();
    if (closePending_) Guarded("window close", [this] { FinishClose(); });
}

void App::CheckPickingWatchdog() {
    if (!Env::IsIphone() || !checkiOSPickingTime_) return;
    auto& hooks = UI::AppHooks::Get();
    if (!hooks.LoadingShown() || UI::ShellServices::LoadingHasTitle() || hooks.VideoImportingShown()) {
        checkiOSPickingTime_ = false;
        checkiOSElapsedTime_ = 0.0f;
        return;
    }
    checkiOSElapsedTime_ += Engine::Time::DeltaTime();
    if (checkiOSElapsedTime_ <= 20.0f) return;
    if (!checkInfoShowed_) {
        checkInfoShowed_ = true;
        hooks.Info("_info_ios_picking_bug_title", "_info_ios_picking_bug", "_ok");
    }
    checkiOSPickingTime_ = false;
    checkiOSElapsedTime_ = 0.0f;
}

void App::CheckOrientation() {
    auto& hooks = UI::AppHooks::Get();
    if ((Exporter && Exporter->Exporting()) || hooks.BatchExportShown()) return;
    const float width = static_cast<float>(Engine::Application::ScreenWidth());
    const float height = static_cast<float>(Engine::Application::ScreenHeight());
    // A phone turning changes the width; a desktop window may be made taller or shorter alone, and
    // its regions must follow that too.
    if (std::fabs(width - lastRes_.x) < 10.0f && std::fabs(height - lastRes_.y) < 10.0f) return;
    if (hooks.WebViewOpen()) hooks.CloseWebView();
    lastRes_ = glm::vec2(width, height);
    Quorvel::Config::Instance().SetOrientation(GetCurOrientation());
    if (OpenProject::Current().Context && OpenProject::Current().Context->IsHome()) hooks.ActivateHome();
    else if (OpenProject::Current().Context &&
             (OpenProject::Current().Context->IsTP() || OpenProject::Current().Context->IsMINI()))
        hooks.RelayoutMINI();
    else hooks.ActivateEditor(false);
}

} // namespace Quorvel
