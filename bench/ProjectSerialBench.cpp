// Saving and opening a large project (500 layers, 10,000 position keys) through the project
// serializer, in one run: file size, save and open time, the peak memory of the process while
// saving and opening, and the open time against a bare parse of the same text by the parser
// the reader runs on. Then the same project the way the editor opens and saves it, through the
// file manager: the open, the first save after it, a later save, and a save with no edit.
#include "app/App.h"
#include "core/Context.h"
#include "engine/serial/Serializer.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Guid.h"
#include "ops/OPManager.h"
#include "ops/OPMoveTimeLine.h"
#include "project/FileManager.h"

#include "bench/BenchMain.h"
#include <unistd.h>
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Quorvel::Logic::ENode;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeGroup;

constexpr int kLayers = 500;
constexpr int kKeysPerLayer = 20; // 10,000 keys in all

std::shared_ptr<NodeGroup> BuildProject() {
    Quorvel::OpenProject::Current().Context = std::make_shared<Quorvel::Context>();
    auto root = NodeGroup::CreateProjectRoot();
    Quorvel::OpenProject::Current().Root = root;
    for (int i = 0; i < kLayers; ++i) {
        auto layer = Node::New<Node>(ENode::Normal);
        layer->TimeLine->Pos = static_cast<float>(i % 50) * 0.5f;
        root->AddChild(layer);
        auto* x = layer->Transform()->Pos()->X();
        for (int k = 0; k < kKeysPerLayer; ++k) {
            auto key = x->ForceAddKeyFrame(static_cast<float>(k) / kKeysPerLayer);
            key->y_ = 0.5f + 0.01f * static_cast<float>((k * 7 + i) % 31);
        }
    }
    return root;
}

// The process's peak resident memory so far, in MB; ResetPeak starts a new measurement.
double PeakMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// simdjson's full parse (validation and its value tape) of the text, copied in as the reader does.
void BareParse(const std::string& text) {
    simdjson::dom::parser parser;
    simdjson::padded_string padded(text);
    simdjson::dom::element doc;
    if (parser.parse(padded).get(doc)) std::abort();
    benchmark::DoNotOptimize(doc);
}

void BM_ProjectFile(benchmark::State& state) {
    auto root = BuildProject();
    double saveS = 0, openS = 0, bareS = 0, peak = 0, bytes = 0;
    for (auto _ : state) {
        ResetPeak();
        auto start = std::chrono::steady_clock::now();
        std::string text = Engine::Serial::Serialize(*root);
        saveS = SecondsSince(start);
        bytes = static_cast<double>(text.size());

        start = std::chrono::steady_clock::now();
        auto back = Engine::Serial::Deserialize<NodeGroup>(text);
        if (!back) {
            state.SkipWithError("the project did not read back");
            break;
        }
        back->OnFixRef();
        openS = SecondsSince(start);
        peak = PeakMB();
        back.reset();

        start = std::chrono::steady_clock::now();
        BareParse(text);
        bareS = SecondsSince(start);
    }
    state.counters["file_mb"] = bytes / 1e6;
    state.counters["save_s"] = saveS;
    state.counters["open_s"] = openS;
    state.counters["bare_parse_s"] = bareS;
    state.counters["open_ratio"] = bareS > 0 ? openS / bareS : 0;
    state.counters["peak_mb"] = peak;
}

BENCHMARK(BM_ProjectFile)->Unit(benchmark::kSecond)->Iterations(1);

void BM_EditorOpenAndSaves(benchmark::State& state) {
    auto root = BuildProject();
    auto setting = root->GetProp<Quorvel::Data::DataProjectSetting>();
    const std::string guid = Quorvel::Logic::NewGuid();
    setting->ProjectGUID = guid;
    setting->ProjectName = "Large";
    auto& files = Quorvel::Project::FileManager::Main();
    double openS = 0, firstS = 0, laterS = 0, uneditedS = 0;
    for (auto _ : state) {
        if (!files.SaveProject(false, true)) {
            state.SkipWithError("the project did not save");
            break;
        }
        // A project a user opens has long been on the disk: without this the first timed save
        // waits for the kernel to write back the file saved just above.
        ::sync();
        auto start = std::chrono::steady_clock::now();
        if (!files.LoadProjectByDir(guid)) {
            state.SkipWithError("the project did not open");
            break;
        }
        while (files.IsLoading()) files.Update();
        openS = SecondsSince(start);
        // An edit as the editor makes one: a recorded operation (two layers swap places).
        auto timedSave = [&](bool edit) {
            if (edit) {
                auto open = Quorvel::OpenProject::Current().Root;
                auto& ops = Quorvel::Ops::OPManager::Main();
                ops.Enqueue(std::make_shared<Quorvel::Ops::OPMoveTimeLine>(open->Children()[0], open, 0, 1));
                ops.RunAll();
            }
            const auto t = std::chrono::steady_clock::now();
            files.SaveProject(true, true);
            return SecondsSince(t);
        };
        firstS = timedSave(true);
        laterS = timedSave(true);
        uneditedS = timedSave(false);
    }
    state.counters["open_s"] = openS;
    state.counters["first_save_s"] = firstS;
    state.counters["later_save_s"] = laterS;
    state.counters["unedited_save_s"] = uneditedS;
}

BENCHMARK(BM_EditorOpenAndSaves)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

QV_BENCHMARK_MAIN();
