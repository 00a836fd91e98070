// The property panel after an edit and after a selection. An edit that keeps the panel's rows
// refreshes their values in place; selecting another layer builds the list again from pooled
// rows. Two layers: one with its transform (six rows, expanded) and five more props, one whose
// expanded prop shows forty rows; at 1800 x 1000 on a canvas in pixel units; no GPU work (layout
// and row binding only).
#include "bench/BenchMain.h"
#include "engine/app/Application.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "model/nodes/DataRepeTile.h"
#include "model/nodes/DataTransform.h"
#include "model/params/ParamTable.h"
#include "tests/support/ProjectTree.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"
#include "ui/editor/UILayout.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using Quorvel::Logic::Node;

struct Panel {
    std::shared_ptr<Node> layer;     // transform expanded: six rows
    std::shared_ptr<Node> wideLayer; // a prop of forty rows expanded
    std::shared_ptr<Quorvel::Data::BaseParam> wideParam;
    Quorvel::UI::UIPropContainer* panel = nullptr;
};

Panel& Build() {
    static Panel p;
    if (p.panel) return p;
    Engine::Application::SetScreenSize(1800, 1000);
    auto root = QvTest::ProjectTree::Open();
    p.layer = Node::New<Node>(Quorvel::Logic::ENode::Normal);
    root->AddChild(p.layer);
    for (int i = 0; i < 5; ++i) p.layer->Props->push_back(std::make_shared<Quorvel::Data::DataRepeTile>(p.layer.get()));
    p.wideLayer = Node::New<Node>(Quorvel::Logic::ENode::Normal);
    root->AddChild(p.wideLayer);
    auto wide = std::make_shared<Quorvel::Data::DataRepeTile>(p.wideLayer.get());
    // The tile's nine top-level rows and 31 more numbers.
    Quorvel::Data::ParamTable t(*wide);
    for (int i = 0; i < 31; ++i) t.Float("_bench_number_" + std::to_string(i), 0.0f, 0.0f, 1.0f);
    p.wideParam = wide->GetParam("_bench_number_7");
    p.wideLayer->Props->push_back(wide);
    p.wideLayer->SelectedPropId = 1;
    Engine::SceneObject* canvas = Engine::UI::CreateUiObject("Editor", nullptr);
    canvas->AddComponent<Engine::UI::Canvas>();
    auto* scaler = canvas->AddComponent<Engine::UI::CanvasScaler>();
    scaler->uiScaleMode = Engine::UI::ScaleMode::ConstantPixelSize;
    Engine::UI::RectOf(canvas)->StretchToParent();
    canvas->AddComponent<Quorvel::UI::UILayout>();
    p.panel = Quorvel::UI::UIPropContainer::Create(canvas);
    return p;
}

// One value edit and the panel's refresh after it (what every edit, undo and redo triggers),
// laid out; range(0) picks the six-row or the forty-row panel.
void BM_PanelUpdateAfterAnEdit(benchmark::State& state) {
    Panel& p = Build();
    const bool wide = state.range(0) == 40;
    const auto& layer = wide ? p.wideLayer : p.layer;
    const auto param = wide ? p.wideParam : layer->Transform()->GetParam("_opacity");
    p.panel->Activate(layer, nullptr, true);
    Engine::UI::Canvas::ForceUpdateCanvases();
    float v = 0.0f;
    for (auto _ : state) {
        v = v > 0.9f ? 0.1f : v + 0.01f;
        param->Set(v, true);
        p.panel->Activate(layer, nullptr, true);
        Engine::UI::Canvas::ForceUpdateCanvases();
    }
    state.counters["rows"] = static_cast<double>(p.panel->ExpandedRows().size());
}
BENCHMARK(BM_PanelUpdateAfterAnEdit)->Arg(6)->Arg(40)->Unit(benchmark::kMicrosecond);

// A selection change: the panel shows the other layer, its rows taken from the pool.
void BM_PanelRebuildOnSelection(benchmark::State& state) {
    Panel& p = Build();
    bool other = false;
    for (auto _ : state) {
        other = !other;
        p.panel->Activate(other ? p.wideLayer : p.layer, nullptr, true);
        Engine::UI::Canvas::ForceUpdateCanvases();
    }
    state.counters["rows"] = static_cast<double>(p.panel->ExpandedRows().size());
}
BENCHMARK(BM_PanelRebuildOnSelection)->Unit(benchmark::kMicrosecond);

} // namespace

QV_BENCHMARK_MAIN();
