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
#include <memory>
#include <string>

namespace {

using Quorvel::Logic::ENode;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeGroup;

constexpr int kLayers = 50;
constexpr int kKeysPerLayer = 10;

std::string g_guid;

void BuildProject() {
    static Quorvel::StringTable table(Quorvel::ELanguage::English);
    setenv("QUORVEL_LOG_QUIET", "1", 0);
    auto root = QvTest::ProjectTree::Open();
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

// Each save follows an edit (a rename), so each one writes.
void BM_SaveProject(benchmark::State& state) {
    BuildProject();
    auto& files = Quorvel::Project::FileManager::Main();
    int round = 0;
    for (auto _ : state) {
        Quorvel::OpenProject::Current().Root->Name = "edit " + std::to_string(++round);
        benchmark::DoNotOptimize(files.SaveProject(true, true));
    }
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

// The save at pause or quit with nothing edited: it serialises to compare, and writes nothing.
void BM_SaveUneditedProject(benchmark::State& state) {
    BuildProject();
    auto& files = Quorvel::Project::FileManager::Main();
    files.SaveProject(false, true);
    for (auto _ : state) benchmark::DoNotOptimize(files.SaveProject(true, true));
}
BENCHMARK(BM_SaveUneditedProject)->Unit(benchmark::kMillisecond);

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
