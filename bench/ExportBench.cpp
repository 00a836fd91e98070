// Export speed, each beside command lines with the same x264 settings in the same run:
// - BM_ExportTenLayers/720/0 and /1080/0: the 10-layer project (ten placed, turned, partly
//   transparent fills, three with blend modes), 300 frames, next to an ffmpeg filter graph
//   compositing the same ten layers (the same turns, opacities and blends), next to x264 alone fed
//   the exported pictures as raw RGBA through ffmpeg, and next to MLT's melt with 15 frame
//   threads when melt is installed. Counters: export_fps, export_cpu (CPU seconds of the export,
//   the rasterizer's and the encoder's threads with it), ffmpeg_fps, x264_fps, vs_ffmpeg and
//   vs_x264 (export fps / their fps), melt_fps and vs_melt when melt ran; where the exporting
//   thread's time went per frame: draw_ms (drawing, with its waits on the rasterizer), read_ms
//   (reading the pictures back) and enc_wait_ms (waiting for the encoder's worker). /720/1: the same
//   layers turning a quarter turn over the 10 s (the references stay still), so that no frame is
//   the one before it; /1080/1 the same at 1080p. The label ends with the MD5 of the exported
//   video's decoded pictures, to see whether a change altered what the file shows.
// - BM_ExportThreeLayers720p: a 10 s video, a still image and a tone next to ffmpeg encoding the
//   exported frames again; counters export_fps, ffmpeg_fps and ratio (export / ffmpeg).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "bench/BenchMain.h"
#include "bench/ProcessCpu.h"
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
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/params/PFloat.h"
#include "model/params/ConstParams.h"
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

// The MD5 of the video's decoded pictures (as ffmpeg's md5 muxer gives it), "" when it fails.
std::string PictureMd5(const std::string& file) {
    FILE* p = popen(("ffmpeg -nostdin -loglevel error -i '" + file + "' -map 0:v -f md5 - 2>/dev/null").c_str(), "r");
    if (!p) return "";
    char buf[128] = {};
    std::string out = std::fgets(buf, sizeof buf, p) ? buf : "";
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

double Seconds(const std::function<bool()>& f, bool& ok) {
    auto t0 = std::chrono::steady_clock::now();
    ok = f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The open project exported to `out` by the exporter, stepped as the frame loop steps it; `timings`
// where the exporting thread's time went.
double ExportSeconds(const std::string& out, bool& ok, Exporter::Timings* timings = nullptr) {
    Exporter exporter;
    exporter.InstallNodeServices();
    ExportRequest request;
    request.outputPath = out;
    return Seconds(
        [&] {
            if (!exporter.Export(request)) return false;
            while (!exporter.Stopped()) exporter.Update();
            if (timings) *timings = exporter.LastTimings();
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

// The ten layers in melt: a black colour track, each layer a colour track laid on by the qtblend
// transition with its rectangle, opacity and turn (the blended ones in their compositing mode),
// 15 frame threads.
std::string TenLayerMelt(int w, int h, int frames, const std::string& out, const EncoderSettings& enc) {
    static const char* modes[] = {"",       "",        "",       "multiply",   "colorburn", "colorburn",
                                  "darken", "lighten", "screen", "colordodge", "plus"};
    const int lw = w * 6 / 10, lh = h * 6 / 10;
    std::string cmd = "melt -quiet -profile atsc_" + std::to_string(h) +
                      "p_30 color:0x000000ff out=" + std::to_string(frames - 1);
    char buf[512];
    for (int i = 0; i < 10; ++i) {
        const auto p = Bench::TenLayerPlace(i);
        const int r = static_cast<int>(std::lround(25.5 * i)), g = static_cast<int>(std::lround(255 - 25.5 * i));
        const int x = static_cast<int>(p.pos.x * w) - lw / 2, y = static_cast<int>((1.0f - p.pos.y) * h) - lh / 2;
        const int mode = Bench::TenLayerBlend(i);
        std::snprintf(buf, sizeof buf,
                      " -track color:0x%02x%02x80ff out=%d -transition qtblend a_track=0 b_track=%d in=0 out=%d "
                      "rect=\"%d %d %d %d %g\" rotation=%g%s%s",
                      r, g, frames - 1, i + 1, frames - 1, x, y, lw, lh, p.opacity, p.rotation,
                      mode >= 0 ? " compositing=" : "", mode >= 0 ? modes[mode] : "");
        cmd += buf;
    }
    return cmd + " -consumer avformat:'" + out + "' real_time=-15 vcodec=libx264 preset=" + enc.preset +
           " crf=" + std::to_string(enc.crf) + " acodec=aac ab=" + std::to_string(enc.audioBitrate);
}

// Keys every fill's turn from where it stands to a quarter turn on over its length.
void TurnEveryFill(const std::shared_ptr<Node>& n) {
    for (const auto& c : n->Children()) {
        TurnEveryFill(c);
        auto t = c->Transform();
        if (!t || !std::dynamic_pointer_cast<NodeFill>(c)) continue;
        const float from = t->Rot()->Eval(0.0f);
        t->Rot()->ForceAddKeyFrame(0.0f)->SetY(from);
        t->Rot()->ForceAddKeyFrame(1.0f)->SetY(from + 90.0f);
    }
}

// The ten-layer project at 1280 x 720 (range 720) or 1920 x 1080 (1080), still (0) or turning (1).
void BM_ExportTenLayers(benchmark::State& state) {
    auto gfx = Engine::GfxContext::CreateHeadless(false);
    if (!gfx) {
        state.SkipWithError("no GL context");
        return;
    }
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("qv-export-bench10-" + std::to_string(rd()));
    fs::create_directories(dir);
    Engine::Platform::SetPersistentDataPath((dir / "data").string());
    const std::string out = (dir / "film.mp4").string(), reference = (dir / "reference.mp4").string(),
                      raw = (dir / "frames.rgba").string();
    Renderer::RenderManager::Start();
    Quorvel::InstallServices();
    Bench::BuildTenLayerProject(10.0f, true);
    if (state.range(1) == 1) TurnEveryFill(Quorvel::OpenProject::Current().Root);
    if (state.range(0) == 1080) {
        auto s = Quorvel::OpenProject::Current().Root->GetProp<Data::DataProjectSetting>();
        std::dynamic_pointer_cast<Data::ConstParam>(s->GetParam("_export_resolution_preset"))->Set(1.0f, false);
    }
    Quorvel::OpenProject::Current().Context->SetUIState(EUIState::Export);
    Quorvel::OpenProject::Current().Context->ForceHighResolution = true;
    Quorvel::OpenProject::Current().Root->ResetRTRecursive(true);
    const EncoderSettings enc = EncoderSettings::FromConfig(ProjectConfig::Instance());
    const std::string size = std::to_string(enc.width) + "x" + std::to_string(enc.height);
    const double frames = 300.0;
    const std::string ff = "ffmpeg -nostdin -y -loglevel error ";
    const std::string silence = " -f lavfi -i anullsrc=r=44100:cl=stereo ";
    const bool melt = Sh("command -v melt");
    double exportSeconds = 0, exportCpu = 0, ffmpegSeconds = 0, x264Seconds = 0, meltSeconds = 0;
    Exporter::Timings timings;
    std::string md5;
    bool ok = true;
    for (auto _ : state) {
        const double cpu0 = QvBench::ProcessCpu();
        exportSeconds = ExportSeconds(out, ok, &timings);
        exportCpu = QvBench::ProcessCpu() - cpu0;
        if (!ok) break;
        md5 = PictureMd5(out);
        const std::string graph = ff + "-filter_complex '" + TenLayerGraph(enc.width, enc.height, frames / 30.0) + "'" +
                                  silence + "-map '[v]' -map 0:a -frames:v 300 -t 10 " + EncodeArgs(enc) + "'" +
                                  reference + "'";
        ffmpegSeconds = Seconds([&] { return Sh(graph); }, ok);
        if (!ok) break;
        // x264 alone: the exported pictures, already raw RGBA, through the command line's encoder.
        if (!Sh(ff + "-i '" + out + "' -f rawvideo -pix_fmt rgba '" + raw + "'")) {
            ok = false;
            break;
        }
        const std::string x264 = ff + "-f rawvideo -pix_fmt rgba -s " + size + " -r 30 -i '" + raw + "'" + silence +
                                 "-map 0:v -map 1:a -t 10 " + EncodeArgs(enc) + "'" + reference + "'";
        x264Seconds = Seconds([&] { return Sh(x264); }, ok);
        if (!ok) break;
        if (melt)
            meltSeconds = Seconds([&] { return Sh(TenLayerMelt(enc.width, enc.height, 300, reference, enc)); }, ok);
        if (!ok) break;
    }
    if (!ok) {
        state.SkipWithError("the export or a reference command failed");
    } else {
        state.counters["export_fps"] = frames / exportSeconds;
        state.counters["export_cpu"] = exportCpu;
        state.counters["ffmpeg_fps"] = frames / ffmpegSeconds;
        state.counters["x264_fps"] = frames / x264Seconds;
        state.counters["vs_ffmpeg"] = ffmpegSeconds / exportSeconds;
        state.counters["vs_x264"] = x264Seconds / exportSeconds;
        state.counters["draw_ms"] = 1000.0 * timings.drawing / frames;
        state.counters["read_ms"] = 1000.0 * timings.readBack / frames;
        state.counters["enc_wait_ms"] = 1000.0 * timings.encoderWait / frames;
        if (melt) {
            state.counters["melt_fps"] = frames / meltSeconds;
            state.counters["vs_melt"] = meltSeconds / exportSeconds;
        }
        state.SetLabel(size + (state.range(1) == 1 ? ", 10 turning layers" : ", 10 layers") + ", 300 frames, x264 " +
                       enc.preset + " crf " + std::to_string(enc.crf) + (melt ? "" : ", no melt") + ", pictures " +
                       md5);
    }
    QvTest::ProjectTree::Close();
    Renderer::RenderManager::Stop();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace

BENCHMARK(BM_ExportTenLayers)
    ->Args({720, 0})
    ->Args({1080, 0})
    ->Args({720, 1})
    ->Args({1080, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_ExportThreeLayers720p)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
QV_BENCHMARK_MAIN();
