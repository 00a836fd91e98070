// Project files and editing: saving and opening a 50-layer project through the file manager
// (temporary file, rename, backup copy; read, migrate, fix references, install), and the undo
// and redo of structural operations on it.
#include "app/App.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "core/StringTable/StringTable.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Guid.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "ops/OPDuplicateNode.h"
#include "ops/OPManager.h"
#include "ops/OPSplitNode.h"
#include "project/FileManager.h"

#include "bench/BenchMain.h"
#include "tests/support/ProjectTree.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

namespace {

using Quorvel::Logic::ENode;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeGroup;

constexpr int kLayers = 50;
constexpr int kKeysPerLayer = 10;

std::string g_guid;
std::filesystem::path g_dataDir;

void RemoveDataDir() {
    std::error_code ec;
    if (!g_dataDir.empty()) std::filesystem::remove_all(g_dataDir, ec);
}

void BuildProject() {
    static Quorvel::StringTable table(Quorvel::ELanguage::English);
    if (!getenv("QUORVEL_DATA_DIR")) {
        std::random_device rd;
        g_dataDir = std::filesystem::temp_directory_path() / ("qv-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(g_dataDir);
        setenv("QUORVEL_DATA_DIR", g_dataDir.c_str(), 1);
        setenv("QUORVEL_LOG_QUIET", "1", 0);
        std::atexit(RemoveDataDir);
    }
    auto root = TestSupport::ProjectTree::Open();
    auto setting = root->GetProp<Quorvel::Data::DataProjectSetting>();
    g_guid = Quorvel::Logic::NewGuid();
    setting->ProjectGUID = g_guid;
    setting->ProjectName = "Bench";
    for (int i = 0; i < kLayers; ++i) {
        auto layer = Node::New<Node>(ENode::Normal);
        layer->TimeLine->Pos = static_cast<float>(i % 20) * 0.5f;
        root->AddChild(layer);
        auto* x = layer->Transform()->Pos()->X();
        for (int k = 0; k < kKeysPerLayer; ++k) x->ForceAddKeyFrame(static_cast<float>(k) / kKeysPerLayer)->y_ = 0.5f;
    }
}

void BM_SaveProject(benchmark::State& state) {
    BuildProject();
    auto& files = Quorvel::Project::FileManager::Main();
    for (auto _ : state) benchmark::DoNotOptimize(files.SaveProject(true, true));
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_OpenProject(benchmark::State& state) {
    BuildProject();
    auto& files = Quorvel::Project::FileManager::Main();
    files.SaveProject(false, true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(files.LoadProjectByDir(g_guid));
        while (files.IsLoading()) files.Update();
    }
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

// One duplicate and one split, each undone and redone.
void BM_UndoRedoStructuralEdits(benchmark::State& state) {
    BuildProject();
    Quorvel::Ops::OPManager ops;
    auto layer = Quorvel::OpenProject::Current().Root->Children()[kLayers / 2];
    for (auto _ : state) {
        ops.Enqueue(std::make_shared<Quorvel::Ops::OPDuplicateNode>(layer));
        ops.Enqueue(std::make_shared<Quorvel::Ops::OPSplitNode>(layer, 0.5f));
        ops.RunAll();
        ops.Undo();
        ops.Undo();
        ops.RunAll();
        ops.Redo();
        ops.Redo();
        ops.RunAll();
        ops.Undo();
        ops.Undo();
        ops.RunAll();
        ops.ClearRedoStack();
    }
}
BENCHMARK(BM_UndoRedoStructuralEdits)->Unit(benchmark::kMillisecond);

} // namespace

QV_BENCHMARK_MAIN();
