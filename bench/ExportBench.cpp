// Export speed at 1280 x 720, each beside an ffmpeg command line with the same x264 settings in
// the same run:
// - BM_ExportTenLayers720p: the 10-layer project (ten placed, turned, partly transparent fills,
//   three with blend modes) next to an ffmpeg filter graph compositing the same ten layers (the
//   same turns, opacities and blends); counters export_fps, ffmpeg_fps, vs_ffmpeg (export fps /
//   filter-graph fps).
// - BM_ExportThreeLayers720p: a 10 s video, a still image and a tone next to ffmpeg encoding the
//   exported frames again; counters export_fps, ffmpeg_fps and ratio (export / ffmpeg).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "bench/BenchMain.h"
#include "model/OpenProject.h"
#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/StringTable/StringTable.h"
#include "engine/gpu/GfxContext.h"
#include "engine/platform/Platform.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "media/export/EncoderSettings.h"
#include "media/export/ExportRequest.h"
#include "media/export/Exporter.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/MediaLayers.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "render/RenderManager.h"
#include "tests/support/ProjectTree.h"

#include "bench/TenLayerProject.h"

#include <cstdio>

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

// The open project exported to `out` by the exporter, stepped as the frame loop steps it.
double ExportSeconds(const std::string& out, bool& ok) {
    Exporter exporter;
    exporter.InstallNodeServices();
    ExportRequest request;
    request.outputPath = out;
    return Seconds(
        [&] {
            if (!exporter.Export(request)) return false;
            while (!exporter.Stopped()) exporter.Update();
            return exporter.Succeeded();
        },
        ok);
}

// The command line's x264 and AAC with the export's settings.
std::string EncodeArgs(const EncoderSettings& enc) {
    const std::string mbps = std::to_string(enc.bitrateMbps);
    return "-c:v libx264 -preset " + enc.preset + " -crf " + std::to_string(enc.crf) + " -maxrate " + mbps +
           "M -bufsize " + std::to_string(enc.bitrateMbps * 2) + "M -profile:v " + enc.profile +
           " -pix_fmt yuv420p -c:a aac -b:a " + std::to_string(enc.audioBitrate) + " -movflags +faststart ";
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
    if (!Sh(ff + "-f lavfi -i testsrc=s=320x180:r=30:d=10 -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" + clip +
            "'") ||
        !Sh(ff + "-f lavfi -i color=c=red:s=64x64 -frames:v 1 '" + still + "'") ||
        !Sh(ff + "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=10 -ac 2 '" + tone + "'")) {
        state.SkipWithError("ffmpeg could not make the media");
        return;
    }

    static StringTable strings(ELanguage::English);
    MediaLayers::Install();
    Renderer::RenderManager::Start();
    Quorvel::InstallServices();
    Quorvel::OpenProject::Current().Context = std::make_shared<Context>();
    Quorvel::OpenProject::Current().Output = Node::New<NodeGroup>(ENode::Normal);
    Quorvel::OpenProject::Current().Root = NodeGroup::CreateProjectRoot();
    Quorvel::OpenProject::Current().Output->AddChild(Quorvel::OpenProject::Current().Root);
    auto video = std::make_shared<Native::QVAssetVideo>(1.0f, nullptr);
    video->Init(clip);
    auto v = Node::New<NodeMediaVideo>(video, nullptr);
    v->ResetTimeLineData();
    Quorvel::OpenProject::Current().Root->AddChild(v);
    auto image = std::make_shared<Native::QVAssetImage>();
    image->Init(still);
    auto img = Node::New<NodeMediaImage>(image);
    img->TimeLine->Duration = img->TimeLine->End = 4.0f;
    Quorvel::OpenProject::Current().Root->AddChild(img);
    auto audio = std::make_shared<Native::QVAssetAudio>();
    audio->Init(tone);
    audio->LoadAudio();
    Quorvel::OpenProject::Current().Root->AddChild(Node::New<NodeMediaAudio>(audio));
    Quorvel::OpenProject::Current().Context->SetUIState(EUIState::Export);
    Quorvel::OpenProject::Current().Context->ForceHighResolution = true;
    Quorvel::OpenProject::Current().Root->ResetRTRecursive(true);
    const EncoderSettings enc = EncoderSettings::FromConfig(ProjectConfig::Instance());
    const double frames = 300.0;

    double exportSeconds = 0, ffmpegSeconds = 0;
    bool ok = true;
    for (auto _ : state) {
        exportSeconds = ExportSeconds(out, ok);
        if (!ok) break;
        // The same frames, already decoded to raw pixels, through the command line's x264.
        const std::string raw = (dir / "frames.rgba").string();
        if (!Sh(ff + "-i '" + out + "' -f rawvideo -pix_fmt rgba '" + raw + "'")) {
            ok = false;
            break;
        }
        const std::string cmd = ff + "-f rawvideo -pix_fmt rgba -s " + std::to_string(enc.width) + "x" +
                                std::to_string(enc.height) + " -r 30 -i '" + raw + "' -i '" + tone + "' " +
                                EncodeArgs(enc) + "'" + (dir / "reference.mp4").string() + "'";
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
    QvTest::ProjectTree::Close();
    Renderer::RenderManager::Stop();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The filter graph of the ten layers: each a 768 x 432 colour with its opacity, turned about its
// centre and laid over the frame at its place; the blended ones laid on a clear frame first and
// blended with the frame so far (the graph's work, not its colours, is the reference).
std::string TenLayerGraph(int w, int h, double seconds) {
    static const char* modes[] = {"normal", "normal",  "normal", "multiply", "burn",    "linearburn",
                                  "darken", "lighten", "screen", "dodge",    "addition"};
    const int lw = w * 6 / 10 / 2 * 2, lh = h * 6 / 10 / 2 * 2;
    char buf[512];
    std::snprintf(buf, sizeof buf, "color=c=black@0.0:s=%dx%d:r=30:d=%g,format=rgba[f0];", w, h, seconds);
    std::string g = buf;
    for (int i = 0; i < 10; ++i) {
        const auto p = Bench::TenLayerPlace(i);
        const int r = static_cast<int>(std::lround(25.5 * i)), gr = static_cast<int>(std::lround(255 - 25.5 * i));
        const double a = p.rotation * 3.14159265358979 / 180.0;
        const int cx = static_cast<int>(p.pos.x * w), cy = static_cast<int>((1.0f - p.pos.y) * h);
        std::snprintf(buf, sizeof buf,
                      "color=c=0x%02x%02x80:s=%dx%d:r=30:d=%g,format=rgba,colorchannelmixer=aa=%g,"
                      "rotate=%g:c=none:ow=rotw(%g):oh=roth(%g)[l%d];",
                      r, gr, lw, lh, seconds, p.opacity, a, a, a, i);
        g += buf;
        const int mode = Bench::TenLayerBlend(i);
        if (mode >= 0) {
            std::snprintf(buf, sizeof buf,
                          "color=c=black@0.0:s=%dx%d:r=30:d=%g,format=rgba[c%d];[c%d][l%d]overlay=x=%d-overlay_w/2:"
                          "y=%d-overlay_h/2[p%d];[f%d][p%d]blend=all_mode=%s[f%d];",
                          w, h, seconds, i, i, i, cx, cy, i, i, i, modes[mode], i + 1);
        } else {
            std::snprintf(buf, sizeof buf, "[f%d][l%d]overlay=x=%d-overlay_w/2:y=%d-overlay_h/2[f%d];", i, i, cx, cy,
                          i + 1);
        }
        g += buf;
    }
    g += "[f10]format=yuv420p[v]";
    return g;
}

void BM_ExportTenLayers720p(benchmark::State& state) {
    auto gfx = Engine::GfxContext::CreateHeadless(false);
    if (!gfx) {
        state.SkipWithError("no GL context");
        return;
    }
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("qv-export-bench10-" + std::to_string(rd()));
    fs::create_directories(dir);
    Engine::Platform::SetPersistentDataPath((dir / "data").string());
    const std::string out = (dir / "film.mp4").string(), reference = (dir / "reference.mp4").string();
    Renderer::RenderManager::Start();
    Quorvel::InstallServices();
    Bench::BuildTenLayerProject(10.0f, true);
    Quorvel::OpenProject::Current().Context->SetUIState(EUIState::Export);
    Quorvel::OpenProject::Current().Context->ForceHighResolution = true;
    Quorvel::OpenProject::Current().Root->ResetRTRecursive(true);
    const EncoderSettings enc = EncoderSettings::FromConfig(ProjectConfig::Instance());
    const double frames = 300.0;
    double exportSeconds = 0, ffmpegSeconds = 0;
    bool ok = true;
    for (auto _ : state) {
        exportSeconds = ExportSeconds(out, ok);
        if (!ok) break;
        const std::string cmd = "ffmpeg -nostdin -y -loglevel error -filter_complex '" +
                                TenLayerGraph(enc.width, enc.height, frames / 30.0) +
                                "' -f lavfi -i anullsrc=r=44100:cl=stereo -map '[v]' -map 0:a -frames:v 300 -t 10 " +
                                EncodeArgs(enc) + "'" + reference + "'";
        ffmpegSeconds = Seconds([&] { return Sh(cmd); }, ok);
        if (!ok) break;
    }
    if (!ok) {
        state.SkipWithError("the export or the filter graph failed");
    } else {
        state.counters["export_fps"] = frames / exportSeconds;
        state.counters["ffmpeg_fps"] = frames / ffmpegSeconds;
        state.counters["vs_ffmpeg"] = ffmpegSeconds / exportSeconds;
        state.SetLabel("1280x720, 10 layers, 300 frames, x264 " + enc.preset + " crf " + std::to_string(enc.crf));
    }
    QvTest::ProjectTree::Close();
    Renderer::RenderManager::Stop();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace

BENCHMARK(BM_ExportTenLayers720p)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ExportThreeLayers720p)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
QV_BENCHMARK_MAIN();
