// Export speed of a three-layer project (a 10 s video, a still image, a tone) at 1280 x 720,
// next to the ffmpeg command line encoding the same frames with the same x264 settings, in one
// run: counters export_fps, ffmpeg_fps and ratio (export / ffmpeg).
#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/Config.h"
#include "core/Context.h"
#include "core/StringTable/StringTable.h"
#include "engine/gpu/GfxContext.h"
#include "engine/platform/Platform.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "media/export/EncoderSettings.h"
#include "media/export/Exporter.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/MediaLayers.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "render/RenderManager.h"
#include "tests/support/ProjectTree.h"

namespace {

namespace fs = std::filesystem;
using namespace Quorvel;
using namespace Quorvel::Logic;

bool Sh(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

double Seconds(const std::function<bool()>& f, bool& ok) {
    auto t0 = std::chrono::steady_clock::now();
    ok = f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ExportThreeLayers720p(benchmark::State& state) {
    auto gfx = Engine::GfxContext::CreateHeadless(false);
    if (!gfx) {
        state.SkipWithError("no GL context");
        return;
    }
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("qv-export-bench-" + std::to_string(rd()));
    fs::create_directories(dir);
    Engine::Platform::SetPersistentDataPath((dir / "data").string());
    const std::string clip = (dir / "clip.mp4").string(), still = (dir / "still.png").string(),
                      tone = (dir / "tone.wav").string(), out = (dir / "film.mp4").string();
    const std::string ff = "ffmpeg -nostdin -y -loglevel error ";
    if (!Sh(ff + "-f lavfi -i testsrc=s=320x180:r=30:d=10 -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" + clip + "'") ||
        !Sh(ff + "-f lavfi -i color=c=red:s=64x64 -frames:v 1 '" + still + "'") ||
        !Sh(ff + "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=10 -ac 2 '" + tone + "'")) {
        state.SkipWithError("ffmpeg could not make the media");
        return;
    }

    static StringTable strings(ELanguage::English);
    MediaLayers::Install();
    Renderer::RenderManager::Start();
    Quorvel::InstallServices();
    TestSupport::ProjectTree::Open();
    auto video = std::make_shared<Native::QVAssetVideo>(1.0f, nullptr);
    video->Init(clip);
    auto v = Node::New<NodeMediaVideo>(video, nullptr);
    v->ResetTimeLineData();
    OpenProject::Current().Root->AddChild(v);
    auto image = std::make_shared<Native::QVAssetImage>();
    image->Init(still);
    auto img = Node::New<NodeMediaImage>(image);
    img->TimeLine->Duration = img->TimeLine->End = 4.0f;
    OpenProject::Current().Root->AddChild(img);
    auto audio = std::make_shared<Native::QVAssetAudio>();
    audio->Init(tone);
    audio->LoadAudio();
    OpenProject::Current().Root->AddChild(Node::New<NodeMediaAudio>(audio));
    OpenProject::Current().Context->SetUIState(EUIState::Export);
    OpenProject::Current().Context->ForceHighResolution = true;
    OpenProject::Current().Root->ResetRTRecursive(true);
    const EncoderSettings enc = EncoderSettings::FromConfig(Config::Instance());
    const double frames = 300.0;

    double exportSeconds = 0, ffmpegSeconds = 0;
    bool ok = true;
    for (auto _ : state) {
        Exporter exporter;
        exporter.InstallNodeServices();
        exporter.OutputOverride = out;
        exportSeconds = Seconds(
            [&] {
                if (!exporter.Export(true)) return false;
                while (!exporter.Stopped()) exporter.Update();
                return exporter.Succeeded();
            },
            ok);
        if (!ok) break;
        // The same frames, already decoded to raw pixels, through the command line's x264.
        const std::string raw = (dir / "frames.rgba").string();
        if (!Sh(ff + "-i '" + out + "' -f rawvideo -pix_fmt rgba '" + raw + "'")) {
            ok = false;
            break;
        }
        const std::string mbps = std::to_string(enc.bitrateMbps);
        const std::string cmd = ff + "-f rawvideo -pix_fmt rgba -s " + std::to_string(enc.width) + "x" +
                                std::to_string(enc.height) + " -r 30 -i '" + raw + "' -i '" + tone +
                                "' -c:v libx264 -preset " + enc.preset + " -crf " + std::to_string(enc.crf) +
                                " -maxrate " + mbps + "M -bufsize " + std::to_string(enc.bitrateMbps * 2) +
                                "M -profile:v " + enc.profile + " -pix_fmt yuv420p -c:a aac -b:a " +
                                std::to_string(enc.audioBitrate) + " -movflags +faststart '" +
                                (dir / "reference.mp4").string() + "'";
        ffmpegSeconds = Seconds([&] { return Sh(cmd); }, ok);
        if (!ok) break;
    }
    if (!ok) {
        state.SkipWithError("the export or the reference encode failed");
    } else {
        state.counters["export_fps"] = frames / exportSeconds;
        state.counters["ffmpeg_fps"] = frames / ffmpegSeconds;
        state.counters["ratio"] = ffmpegSeconds / exportSeconds;
        state.SetLabel("1280x720, 300 frames, x264 " + enc.preset + " crf " + std::to_string(enc.crf));
    }
    TestSupport::ProjectTree::Close();
    Renderer::RenderManager::Stop();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace

BENCHMARK(BM_ExportThreeLayers720p)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
QV_BENCHMARK_MAIN();
