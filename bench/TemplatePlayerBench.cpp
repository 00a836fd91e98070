// The template player's preview while it plays a 1280 x 720 project's 10 s video layer (the
// player opened on the layer, as the editor's replace action opens it): pixels drawn per frame
// and frames per second, at the player's own preview scale and at the full scale it drew at
// before it had one (argument: the scale in percent). Counters px_per_frame and player_fps (the
// layer's steps per second of wall time). The harness's clock moves a fixed step per frame, so
// the player's 25-a-second pace does not cap the figure: it is what the player can draw.
#include "core/Config.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMedia.h"
#include "model/playback/FetchManager.h"
#include "engine/gpu/RenderTexture.h"
#include "ui/editor/newnode/DroppedFiles.h"
#include "ui/mini/UITP.h"

#include "bench/BenchMain.h"
#include "bench/RunningEditor.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

std::string MakeClip(const std::filesystem::path& dir) {
    const std::string out = (dir / "clip720.mp4").string();
    const std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc=size=1280x720:rate=30:duration=10 "
                            "-pix_fmt yuv420p \"" +
                            out + "\"";
    return std::system(cmd.c_str()) == 0 ? out : "";
}

// The editor with the clip's layer, made once for both scales.
struct Editor {
    std::unique_ptr<Engine::UI::UiHarness> ui;
    std::shared_ptr<Quorvel::Logic::NodeMedia> layer;
    Editor() {
        ui = QvBench::StartRunningEditor(1280, 800);
        const auto dir = std::filesystem::path(std::getenv("QUORVEL_DATA_DIR")) / "bench-media";
        std::filesystem::create_directories(dir);
        const std::string clip = MakeClip(dir);
        if (clip.empty()) return;
        auto& root = Quorvel::OpenProject::Current().Root;
        Quorvel::UI::DroppedFiles::Import(clip);
        for (int i = 0; i < 600 && (root->ChildList->empty() || root->IsLoading()); ++i) ui->Step();
        ui->Step(10);
        if (!root->ChildList->empty())
            layer = std::dynamic_pointer_cast<Quorvel::Logic::NodeMedia>(root->ChildList->back());
    }
    ~Editor() {
        Engine::Application::Shutdown();
        ui.reset();
    }
};

void BM_TemplatePlayerPreview(benchmark::State& state) {
    static Editor editor;
    if (!editor.layer) {
        state.SkipWithError("the clip could not be made or imported");
        return;
    }
    const float scale = static_cast<float>(state.range(0)) / 100.0f;
    auto& ui = editor.ui;
    auto& layer = editor.layer;
    auto& project = Quorvel::OpenProject::Current();
    const auto installed = Quorvel::Config::Hooks().TPDownSampleFactor;
    Quorvel::Config::Hooks().TPDownSampleFactor = [scale] { return scale; };
    Quorvel::UI::UITP* tp = Quorvel::UI::UITP::Instance();
    tp->Activate(Quorvel::UI::UITP::EMode::Replace, nullptr, "", layer);
    for (int i = 0; i < 2000 && tp->State() != "_Playing"; ++i) ui->Step();
    if (tp->State() != "_Playing") {
        state.SkipWithError("the player did not play");
        return;
    }
    const auto& rt = project.Output->RT;
    const double pixels = rt ? static_cast<double>(rt->Width()) * rt->Height() : 0.0;
    double seconds = 0.0;
    long steps = 0;
    for (auto _ : state) {
        // Two seconds of play, counting the layer's steps (each one new frame drawn).
        float last = layer->LocalTime;
        const auto start = Clock::now();
        while (std::chrono::duration<double>(Clock::now() - start).count() < 2.0) {
            ui->Step();
            if (layer->LocalTime != last) {
                last = layer->LocalTime;
                ++steps;
            }
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["px_per_frame"] = pixels;
    state.counters["player_fps"] = seconds > 0.0 ? static_cast<double>(steps) / seconds : 0.0;
    tp->Deactivate();
    ui->Step(3);
    Quorvel::Config::Hooks().TPDownSampleFactor = installed;
}

} // namespace

BENCHMARK(BM_TemplatePlayerPreview)->Arg(100)->Arg(30)->Iterations(2)->Unit(benchmark::kMillisecond);

QV_BENCHMARK_MAIN();
