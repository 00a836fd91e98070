// The node strip over a project of 500 layers (50 groups of 9 layers, every group open) at
// 1800 x 1000: the time to bring the boxes in step with the tree after one layer was added to a
// group and one removed (what an edit and its undo cost the strip), against rebuilding every box.
#include "bench/BenchMain.h"
#include "engine/app/Application.h"
#include "engine/gpu/GfxContext.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHarness.h"
#include "model/nodes/NodeGroup.h"
#include "tests/support/ProjectTree.h"
#include "ui/kit/ShellTemplates.h"
#include "ui/timeline/layers/UIPropNode.h"
#include "ui/timeline/layers/UIPropNodeContainer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using Quorvel::Logic::ENode;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeGroup;
using Quorvel::UI::UIPropNodeContainer;

constexpr int kGroups = 50, kPerGroup = 9; // 50 + 450 = 500 layers

struct Fixture {
    std::unique_ptr<Engine::GfxContext> gfx = Engine::GfxContext::CreateHeadless(false);
    std::unique_ptr<Engine::UI::UiHarness> ui;
    UIPropNodeContainer* strip = nullptr;
    std::vector<std::shared_ptr<NodeGroup>> groups;

    Fixture() {
        Engine::Application::ResetForTests();
        ui = std::make_unique<Engine::UI::UiHarness>(1800, 1000);
        Quorvel::UI::RegisterShellTemplates();
        Quorvel::UI::UIPropNode::RegisterTemplate();
        auto root = QvTest::ProjectTree::Open();
        groups = QvTest::ProjectTree::AddGroupsOfLayers(root, kGroups, kPerGroup);
        Engine::SceneObject* canvas = Engine::UI::CreateUiObject("Canvas", nullptr);
        canvas->AddComponent<Engine::UI::Canvas>();
        Engine::SceneObject* region = Engine::UI::CreateUiObject("Node", canvas);
        Engine::UI::RectOf(region)->StretchToParent();
        strip = UIPropNodeContainer::Create(region);
        openAll();
        ui->Step(2);
    }
    ~Fixture() {
        QvTest::ProjectTree::Close();
        ui.reset();
        Engine::Application::ResetForTests();
    }
    void openAll() {
        strip->Activate();
        for (const auto& g : groups)
            if (auto* box = strip->FindByNode(g.get())) box->OnExpand(true);
    }
};

Fixture& Shared() { return QvBench::Shared<Fixture>(); }

// One layer in, the boxes follow; the layer out again, the boxes follow.
void BM_NodeStripFollowsAnEditAndItsUndo(benchmark::State& state) {
    Fixture& f = Shared();
    auto& group = f.groups[kGroups / 2];
    auto layer = Node::New<Node>(ENode::Normal);
    layer->Name = "Added";
    for (auto _ : state) {
        group->AddChild(layer);
        benchmark::DoNotOptimize(f.strip->SyncWithTree());
        group->ChildList->pop_back();
        layer->Parent = nullptr;
        benchmark::DoNotOptimize(f.strip->SyncWithTree());
    }
}
BENCHMARK(BM_NodeStripFollowsAnEditAndItsUndo)->Unit(benchmark::kMillisecond);

// The same two changes answered by rebuilding every box (and opening the groups again).
void BM_NodeStripRebuiltForAnEditAndItsUndo(benchmark::State& state) {
    Fixture& f = Shared();
    auto& group = f.groups[kGroups / 2];
    auto layer = Node::New<Node>(ENode::Normal);
    layer->Name = "Added";
    for (auto _ : state) {
        group->AddChild(layer);
        f.openAll();
        group->ChildList->pop_back();
        layer->Parent = nullptr;
        f.openAll();
    }
}
BENCHMARK(BM_NodeStripRebuiltForAnEditAndItsUndo)->Unit(benchmark::kMillisecond);

} // namespace

QV_BENCHMARK_MAIN();
