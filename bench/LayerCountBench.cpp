// Projects of many plain layers at 1280 x 720 (fill layers placed, turned and half transparent as
// the ten-layer project's, cycling over its ten placements), saved once, then opened the way the
// editor opens one and closed the way the editor quits, in one run:
// - open_s: the read through the file manager (parse, migrate, fix references, install, media
//   jobs), the layers' targets, and the first frame (finished on the GPU), drawn in the editor
//   (range(1) 0: each layer keeps its thumbnail, the current layer its own picture) or played (1:
//   as playback and export draw it);
//   load_s, targets_s and first_frame_s are its three parts;
// - bare_parse_s: a bare parse of the same file (simdjson, validation and value tape); open_ratio
//   is open_s over it;
// - peak_mb: the peak resident memory of the process during the open, and per_layer_mb its growth
//   over the empty editor's divided by the layers; ready_peak_mb and ready_per_layer_mb the same
//   before the first frame (the project read, its targets made);
// - quit_s: the save at quit with nothing edited (quit_save_s: it serialises and hashes to
//   compare; the window's close runs it once) and the tree's end (every layer destroyed, its
//   targets released, the GPU finished);
// - load: the machine's load average beside the figures.
#include "bench/BenchMain.h"
#include "bench/MachineLoad.h"
#include "bench/TenLayerProject.h"
#include "core/Env.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/GfxContext.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Guid.h"
#include "model/playback/FetchManager.h"
#include "project/FileManager.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <simdjson.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace Quorvel;
namespace fs = std::filesystem;

Engine::GfxContext* Context() {
    static std::unique_ptr<Engine::GfxContext> ctx = Engine::GfxContext::CreateHeadless(false);
    return ctx.get();
}

// A /proc/self/status figure in MB ("VmHWM:" the peak, "VmRSS:" now).
double StatusMB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string k(key);
    while (std::getline(status, line))
        if (line.rfind(k, 0) == 0) return std::stod(line.substr(k.size())) / 1024.0;
    return 0;
}
// Starts a new peak measurement.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `layers` fill layers in the root of a new 1280 x 720 project, saved into the library; its GUID.
std::string SaveLayers(int layers) {
    using Logic::Node;
    using Logic::NodeFill;
    Bench::OpenEmptyProject(false);
    auto root = OpenProject::Current().Root;
    for (int i = 0; i < layers; ++i) {
        auto fill = Node::New<NodeFill>(NodeFill::kSolidColor,
                                        Data::Color(0.1f * (i % 10), 1.0f - 0.1f * (i % 10), 0.5f, 1.0f));
        auto t = fill->Transform();
        const Bench::TenLayerPlacement place = Bench::TenLayerPlace(i % 10);
        t->Pos()->Set(place.pos, false);
        t->Scale()->Set(place.scale, false);
        t->Rot()->Set(place.rotation, false);
        std::dynamic_pointer_cast<Data::PFloat>(t->GetParam("_opacity"))->Set(place.opacity, false);
        root->AddChild(fill);
    }
    auto setting = root->GetProp<Data::DataProjectSetting>();
    setting->ProjectGUID = Logic::NewGuid();
    setting->ProjectName = "Layers " + std::to_string(layers);
    if (!Project::FileManager::Main().SaveProject(false, true)) return {};
    return setting->ProjectGUID;
}

// The largest file of the project's folder: the project file.
std::string ProjectText(const std::string& guid) {
    std::error_code ec;
    fs::path biggest;
    std::uintmax_t size = 0;
    for (const auto& e : fs::directory_iterator(fs::path(Env::ProjectBaseDir()) / guid, ec))
        if (e.is_regular_file() && e.file_size() > size) {
            size = e.file_size();
            biggest = e.path();
        }
    std::ifstream in(biggest, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

double BareParseSeconds(const std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    simdjson::dom::parser parser;
    simdjson::padded_string padded(text);
    simdjson::dom::element doc;
    if (parser.parse(padded).get(doc)) std::abort();
    benchmark::DoNotOptimize(doc);
    return SecondsSince(start);
}

void BM_OpenAndQuitLayers(benchmark::State& state) {
    if (!Context()) {
        state.SkipWithError("no GL context");
        return;
    }
    const int layers = static_cast<int>(state.range(0));
    const bool played = state.range(1) == 1;
    auto& files = Project::FileManager::Main();
    Renderer::RenderManager::Start();
    const std::string guid = SaveLayers(layers);
    if (guid.empty()) {
        state.SkipWithError("the project did not save");
        return;
    }
    const double bare = BareParseSeconds(ProjectText(guid));
    ::sync(); // the file a user opens has long been on the disk
    double open = 0, load = 0, targets = 0, first = 0, quit = 0, peak = 0, readyPeak = 0, before = 0, quitSave = 0;
    for (auto _ : state) {
        // An empty editor: a new project's tree, its targets and a first frame.
        OpenProject::Current().DestroyTree();
        QvTest::ProjectTree::Open();
        Logic::FrameDraw::DrawRoot(0.0f);
        glFinish();
        ::malloc_trim(0); // what an earlier, larger project freed goes back to the system
        before = StatusMB("VmRSS:");
        ResetPeak();

        auto start = std::chrono::steady_clock::now();
        if (!files.LoadProjectByDir(guid)) {
            state.SkipWithError("the project did not open");
            break;
        }
        while (files.IsLoading()) files.Update();
        load = SecondsSince(start);
        auto step = std::chrono::steady_clock::now();
        Logic::FrameDraw::PrepareTargets(false);
        targets = SecondsSince(step);
        readyPeak = StatusMB("VmHWM:");
        step = std::chrono::steady_clock::now();
        auto preview = std::make_shared<Logic::FetchManager>();
        OpenProject::Current().FetchMgr = preview;
        if (played) preview->Play();
        Logic::FrameDraw::DrawRoot(0.0f);
        glFinish();
        first = SecondsSince(step);
        OpenProject::Current().FetchMgr.reset();
        open = SecondsSince(start);
        peak = StatusMB("VmHWM:");

        start = std::chrono::steady_clock::now();
        files.SaveProject(true, false);
        quitSave = SecondsSince(start);
        OpenProject::Current().DestroyTree();
        glFinish();
        quit = SecondsSince(start);
    }
    state.counters["layers"] = layers;
    state.counters["open_s"] = open;
    state.counters["load_s"] = load;
    state.counters["targets_s"] = targets;
    state.counters["first_frame_s"] = first;
    state.counters["bare_parse_s"] = bare;
    state.counters["open_ratio"] = bare > 0 ? open / bare : 0;
    state.counters["quit_s"] = quit;
    state.counters["quit_save_s"] = quitSave;
    state.counters["quit_ratio"] = open > 0 ? quit / open : 0;
    state.counters["peak_mb"] = peak;
    state.counters["per_layer_mb"] = (peak - before) / layers;
    state.counters["ready_peak_mb"] = readyPeak;
    state.counters["ready_per_layer_mb"] = (readyPeak - before) / layers;
    state.counters["load"] = QvBench::MachineLoad();
    state.SetLabel("1280x720, " + std::to_string(layers) + " fill layers, " +
                   (played ? "first frame played" : "first frame in the editor"));
    QvTest::ProjectTree::Close();
    Renderer::RenderManager::Stop();
}

} // namespace

// Arguments: the number of layers; the first frame in the editor (0) or played (1). For the peak
// figures run each in a process of its own (--benchmark_filter=/500/0/ and so on).
BENCHMARK(BM_OpenAndQuitLayers)
    ->Args({500, 0})
    ->Args({500, 1})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
QV_BENCHMARK_MAIN();
