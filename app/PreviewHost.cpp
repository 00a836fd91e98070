#include "app/PreviewHost.h"

#include "app/App.h"
#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/StringTable/StringTable.h"
#include "engine/app/Application.h"
#include "engine/app/Time.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiRenderer.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeTree.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Playback.h"
#include "model/playback/PlaybackServices.h"
#include "model/playback/TexProxy.h"
#include "project/FileManager.h"
#include "project/ProjectHooks.h"
#include "render/RenderManager.h"
#include "ui/editor/canvas/EditorShell.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace AppHost {

using Quorvel::Config;
using Quorvel::ProjectConfig;
using Quorvel::Logic::FetchManager;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeGroup;
using Quorvel::Logic::PlaybackServices;
using Quorvel::Logic::TexProxy;
using Quorvel::Project::FileManager;

namespace {

class PreviewBehaviour;
PreviewBehaviour* g_host = nullptr; // the live host, whose picture Compose shows

const glm::vec4 kBackdrop(0.08f, 0.08f, 0.08f, 1.0f);


class PreviewBehaviour : public Engine::Behaviour {
public:
    explicit PreviewBehaviour(PreviewOptions options) : options_(std::move(options)) {}

    // The application object makes the project, the fetch manager and the frame-cache file and
    // steps them; this host only shows the preview and plays headless runs.
    void Awake() override {
        auto& s = PlaybackServices::Get();
        s.HasEditorView = [] { return true; };
        Engine::Application::SetRenderHook([this] { Present(); });
        g_host = this;
    }

    // A picture the preview shows (counted while playing).
    void Shown(std::shared_ptr<Engine::Texture> tex) {
        shown_ = std::move(tex);
        if (Quorvel::OpenProject::Current().FetchMgr && Quorvel::OpenProject::Current().FetchMgr->IsPlaying()) {
            const auto now = std::chrono::steady_clock::now();
            if (playedPictures_++ == 0) firstPlayed_ = now;
            lastPlayed_ = now;
        }
    }

    std::shared_ptr<Engine::Texture> Picture() const {
        auto& project = Quorvel::OpenProject::Current();
        // While playing, the output target the frame was drawn into is shown as it is.
        const bool playing = project.FetchMgr && project.FetchMgr->IsPlaying();
        if (playing && project.Output && project.Output->RT) return project.Output->RT;
        if (shown_) return shown_;
        return project.Output ? project.Output->RT : nullptr;
    }

    void Update() override {
        // The project is ready once the application object's start-up load has finished.
        if (!ready_ && Quorvel::OpenProject::Current().Root && !FileManager::Main().IsLoading()) {
            ready_ = true;
            OnProjectReady();
        }
        ++updates_;
        // Playback leaves the layers' own pictures and thumbnails alone: the frame it stops on
        // is drawn once more for them.
        const bool playing = Quorvel::OpenProject::Current().FetchMgr &&
                             Quorvel::OpenProject::Current().FetchMgr->IsPlaying();
        if (ready_ && wasPlaying_ && !playing && Quorvel::OpenProject::Current().Root)
            Quorvel::OpenProject::Current().Root->Draw(-1.0f, false);
        wasPlaying_ = playing;
        if (ready_) CheckEnd();
    }

    // While playing in the window, the window is drawn when playback steps to the next frame (the
    // picture, the play head and the time field move together), not in the frames between that
    // make the next picture; and the frame loop wakes when the next picture falls due.
    void LateUpdate() override {
        const auto& fetch = Quorvel::OpenProject::Current().FetchMgr;
        if (options_.headless || !fetch || !fetch->IsPlaying()) return;
        if (fetch->NextPlayTime() >= 0.0f) Engine::Application::WakeAt(fetch->NextPlayTime() + kWakeAfterDue);
        if (fetch->PlayedSteps() == drawnSteps_) Engine::Application::HoldDrawing();
        drawnSteps_ = fetch->PlayedSteps();
    }

    // Reports before the application object's quit (which comes later in the scene) removes the
    // frame-cache file.
    void OnApplicationQuit() override { Shutdown(); }
    void OnDestroy() override { Shutdown(); }

private:
    void OnProjectReady() {
        if (!Quorvel::OpenProject::Current().Root || !Quorvel::OpenProject::Current().Output ||
            !Quorvel::OpenProject::Current().FetchMgr)
            return;
        // The MINI screen and the template player drive their own playback of the project.
        if (const auto& ctx = Quorvel::OpenProject::Current().Context; ctx && (ctx->IsMINI() || ctx->IsTP())) return;
        if (options_.headless) {
            // Each frame is due a hair more than one frame duration after the last shown one, so
            // it is shown as soon as it is ready and playback never counts as lagging.
            Quorvel::OpenProject::Current().FetchMgr->SetClock([] {
                const double dt = 1.0 / ProjectConfig::Instance().FPS();
                return Quorvel::OpenProject::Current().FetchMgr
                           ? Quorvel::OpenProject::Current().FetchMgr->LastPlayTime() + dt * (1.0 + 1.0 / 1024.0)
                           : 0.0;
            });
        }
        ProjectConfig::Instance().FPSCahced = -1.0f;
        Quorvel::OpenProject::Current().Output->ResetRTRecursive(
            Quorvel::OpenProject::Current().Context->ForceHighResolution);
        std::shared_ptr<Node> root = Quorvel::OpenProject::Current().Root;
        Quorvel::OpenProject::Current().Context->Node = root;
        Quorvel::OpenProject::Current().FetchMgr->SetNode(root);
        Engine::Log::Info(
            "preview: " + std::to_string(Quorvel::OpenProject::Current().FetchMgr->GetTotalFrame(root)) +
            " frames at " + std::to_string(Engine::RoundToInt(ProjectConfig::Instance().FPS())) + " fps, " +
            std::to_string(
                Quorvel::OpenProject::Current().Output->RT ? Quorvel::OpenProject::Current().Output->RT->Width() : 0) +
            "x" +
            std::to_string(
                Quorvel::OpenProject::Current().Output->RT ? Quorvel::OpenProject::Current().Output->RT->Height() : 0));
        if (options_.headless) Quorvel::OpenProject::Current().FetchMgr->Play();
        else Quorvel::OpenProject::Current().FetchMgr->DoSeekImmediately(root);
    }

    void CheckEnd() {
        if (options_.frames < 0) return;
        if (!options_.headless) {
            if (updates_ >= options_.frames) Engine::Application::Quit();
            return;
        }
        const bool playing = Quorvel::OpenProject::Current().FetchMgr &&
                             Quorvel::OpenProject::Current().FetchMgr->IsPlaying();
        if (playing) started_ = true;
        if (playedPictures_ >= options_.frames || (started_ && !playing)) {
            if (Quorvel::OpenProject::Current().FetchMgr) Quorvel::OpenProject::Current().FetchMgr->StopPlaying(false);
            Engine::Application::Quit();
            return;
        }
        // A picture may take long (a video's first frame on a software renderer), but not for ever.
        const auto now = std::chrono::steady_clock::now();
        if (playedPictures_ != lastCount_ || lastPicture_ == std::chrono::steady_clock::time_point{}) {
            lastCount_ = playedPictures_;
            lastPicture_ = now;
        } else if (now - lastPicture_ > kStall) {
            Engine::Log::Error("preview: playback stalled after " + std::to_string(playedPictures_) + " of " +
                               std::to_string(options_.frames) + " frames");
            if (Quorvel::OpenProject::Current().FetchMgr) Quorvel::OpenProject::Current().FetchMgr->StopPlaying(false);
            Engine::Application::SetExitCode(1);
            Engine::Application::Quit();
        }
    }

    // The window keeps its picture in a target of its own and redraws there only what changed
    // (while playing: the preview, the play head, the time field), then copies it to the window.
    void Present() {
        auto* gfx = Engine::GfxContext::Current();
        if (!gfx || gfx->IsHeadless()) return;
        int w = 0, h = 0;
        gfx->DrawableSize(w, h);
        if (w <= 0 || h <= 0) return;
        if (!window_ || window_->Width() != w || window_->Height() != h) window_ = Engine::RenderTexture::Create(w, h);
        if (!window_) return PreviewHost::Compose(nullptr, w, h);
        // Once the editor shows, its viewport holds the picture and its panels cover the backdrop.
        const std::shared_ptr<Engine::Texture> picture = Quorvel::UI::EditorShell::Opening() ? Picture() : nullptr;
        Engine::UI::UiRenderer::RenderChanges(window_, w, h, kBackdrop, [&](const glm::ivec4& area) {
            if (picture) Engine::Graphics::Blit(picture, window_, nullptr, -1, 0, 0, area);
        });
        gfx->CopyToWindow(*window_);
    }

    void Shutdown() {
        if (done_) return;
        done_ = true;
        if (g_host == this) g_host = nullptr;
        Engine::Application::SetRenderHook({});
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(TexProxy::FilePath(), ec);
        Engine::Log::Info("preview: " + std::to_string(playedPictures_) + " frames played, frame cache " +
                          std::to_string(TexProxy::WritedIndex) + " frames, " + std::to_string(ec ? 0 : bytes) +
                          " bytes" + PlayedRate());
        shown_.reset();
        if (Quorvel::OpenProject::Current().FetchMgr) Quorvel::OpenProject::Current().FetchMgr->SetClock(nullptr);
        PlaybackServices::Reset();
    }

    // ", N fps": the rate between the first and the last played picture (nothing for fewer than two).
    std::string PlayedRate() const {
        const double seconds = std::chrono::duration<double>(lastPlayed_ - firstPlayed_).count();
        if (playedPictures_ < 2 || seconds <= 0.0) return "";
        char text[32];
        std::snprintf(text, sizeof text, ", %.1f fps", (playedPictures_ - 1) / seconds);
        return text;
    }

    PreviewOptions options_;
    std::shared_ptr<Engine::Texture> shown_;
    std::shared_ptr<Engine::RenderTexture> window_; // what the window shows, kept between frames
    std::chrono::steady_clock::time_point firstPlayed_{}, lastPlayed_{};
    static constexpr std::chrono::seconds kStall{120};
    // A picture is shown once its time has passed: the loop wakes a little after it.
    static constexpr double kWakeAfterDue = 0.0005;
    std::uint64_t drawnSteps_ = 0; // the playback step the window last drew
    int playedPictures_ = 0;
    int lastCount_ = -1;
    std::chrono::steady_clock::time_point lastPicture_{};
    bool ready_ = false;
    bool started_ = false;
    bool wasPlaying_ = false;
    int updates_ = 0;
    bool done_ = false;
};

} // namespace

void PreviewHost::Compose(const std::shared_ptr<Engine::RenderTexture>& target, int width, int height) {
    std::shared_ptr<Engine::Texture> picture = g_host ? g_host->Picture() : nullptr;
    Engine::Graphics::SetRenderTarget(target);
    Engine::Graphics::SetViewport(0, 0, width, height);
    Engine::Graphics::ClearRenderTarget(false, true, kBackdrop);
    if (picture) Engine::Graphics::Blit(picture, target);
    Engine::UI::UiRenderer::RenderCanvases(target, width, height);
}

void PreviewHost::Shown(std::shared_ptr<Engine::Texture> picture) {
    if (g_host) g_host->Shown(std::move(picture));
}

void PreviewHost::Install(const PreviewOptions& options) {
    Engine::SceneObject* host = Engine::SceneObject::Create("PreviewHost");
    host->AddComponent<PreviewBehaviour>(options);
}

} // namespace AppHost
