// The layer manager over a project of 2,000 layers (100 groups of 19 layers, all expanded, so the
// list is 2,000 rows long) at 1800 x 1000: the frame time while the list scrolls (the event,
// layout and row-binding work of one frame), the same frame drawn offscreen, and the rows the
// tree view made (only as many as the viewport shows). Then the rebuild on opening over 10 and
// 200 plain layers: the mirror of the tree read again, the list re-read and its rows bound.
#include "bench/BenchMain.h"
#include "engine/app/Application.h"
#include "engine/gpu/GfxContext.h"
#include "engine/ui/UiHarness.h"
#include "model/nodes/NodeGroup.h"
#include "tests/support/ProjectTree.h"
#include "ui/kit/ShellTemplates.h"
#include "ui/kit/UIOverlay.h"
#include "ui/timeline/layers/UILayerManager.h"
#include "ui/timeline/layers/UITreeView.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Quorvel::Logic::ENode;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeGroup;
using Quorvel::UI::UILayerManager;

constexpr int kGroups = 100, kPerGroup = 19; // 100 + 1,900 = 2,000 layers

struct Fixture {
    std::unique_ptr<Engine::GfxContext> gfx = Engine::GfxContext::CreateHeadless(false);
    std::unique_ptr<Engine::UI::UiHarness> ui;
    UILayerManager* manager = nullptr;

    // `groups` expanded groups of `perGroup` layers, else (`groups` 0) `perGroup` plain layers.
    Fixture(int groups, int perGroup) {
        Engine::Application::ResetForTests();
        ui = std::make_unique<Engine::UI::UiHarness>(1800, 1000);
        Quorvel::UI::RegisterShellTemplates();
        Quorvel::UI::UIOverlay* overlay = Quorvel::UI::UIOverlay::Create();
        auto root = QvTest::ProjectTree::Open();
        if (groups > 0) QvTest::ProjectTree::AddGroupsOfLayers(root, groups, perGroup);
        for (int i = 0; groups == 0 && i < perGroup; ++i) {
            auto layer = Node::New<Node>(ENode::Normal);
            layer->Name = "Layer " + std::to_string(i);
            root->AddChild(layer);
        }
        manager = UILayerManager::Create(overlay->Owner());
        manager->Activate();
        for (void* item : manager->TreeView->ChildrenOf(nullptr)) manager->TreeView->Expand(item, true);
        ui->Step(2);
    }
    ~Fixture() {
        manager->_Deactivate(false);
        QvTest::ProjectTree::Close();
        ui.reset();
        Engine::Application::ResetForTests();
    }
};

// One fixture lives at a time (one harness, one open project); a different shape replaces it.
Fixture& Shared(int groups = kGroups, int perGroup = kPerGroup) {
    std::unique_ptr<Fixture>& f = QvBench::SharedSlot<Fixture>();
    static std::pair<int, int> shape;
    if (!f || shape != std::pair{groups, perGroup}) {
        f.reset();
        f = std::make_unique<Fixture>(groups, perGroup);
        shape = {groups, perGroup};
    }
    return *f;
}

void Scroll(Fixture& f, float& offset) {
    offset += 37.0f; // less than a row, so the binding changes every frame or two
    if (offset > 2000.0f * f.manager->TreeView->RowHeight) offset = 0.0f;
    f.manager->TreeView->SetScrollOffset(offset);
}

void BM_LayerManagerScrollFrame(benchmark::State& state) {
    Fixture& f = Shared();
    float offset = 0.0f;
    for (auto _ : state) {
        Scroll(f, offset);
        f.ui->Step();
    }
    state.counters["rows listed"] = static_cast<double>(f.manager->TreeView->VisibleCount());
    state.counters["rows made"] = static_cast<double>(f.manager->TreeView->Rows().size());
}
BENCHMARK(BM_LayerManagerScrollFrame)->Unit(benchmark::kMillisecond);

void BM_LayerManagerScrollFrameDrawn(benchmark::State& state) {
    Fixture& f = Shared();
    float offset = 0.0f;
    std::vector<unsigned char> rgba;
    for (auto _ : state) {
        Scroll(f, offset);
        f.ui->Step();
        f.ui->Capture(rgba);
    }
    state.counters["rows made"] = static_cast<double>(f.manager->TreeView->Rows().size());
}
BENCHMARK(BM_LayerManagerScrollFrameDrawn)->Unit(benchmark::kMillisecond);

void BM_LayerManagerRebuild(benchmark::State& state) {
    Fixture& f = Shared(0, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.manager->Activate();
        f.ui->Step();
    }
    state.counters["rows listed"] = static_cast<double>(f.manager->TreeView->VisibleCount());
    state.counters["rows made"] = static_cast<double>(f.manager->TreeView->Rows().size());
}
BENCHMARK(BM_LayerManagerRebuild)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

QV_BENCHMARK_MAIN();
