// The property panel after an edit: every edit, undo and redo re-activates the panel, which
// returns its rows to the pool and builds the list again, the expanded prop's parameter rows
// included, then lays it out. A layer with its transform (expanded) and five more props, at
// 1800 x 1000 on a canvas in pixel units; no GPU work (layout and row binding only).
#include "bench/BenchMain.h"
#include "engine/app/Application.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "model/nodes/DataRepeTile.h"
#include "tests/support/ProjectTree.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"
#include "ui/editor/UILayout.h"

#include <benchmark/benchmark.h>

namespace {

struct Panel {
    std::shared_ptr<Quorvel::Logic::Node> layer;
    Quorvel::UI::UIPropContainer* panel = nullptr;
};

Panel& Build() {
    static Panel p;
    if (p.panel) return p;
    Engine::Application::SetScreenSize(1800, 1000);
    auto root = QvTest::ProjectTree::Open();
    p.layer = Quorvel::Logic::Node::New<Quorvel::Logic::Node>(Quorvel::Logic::ENode::Normal);
    root->AddChild(p.layer);
    for (int i = 0; i < 5; ++i) p.layer->Props->push_back(std::make_shared<Quorvel::Data::DataRepeTile>(p.layer.get()));
    Engine::SceneObject* canvas = Engine::UI::CreateUiObject("Editor", nullptr);
    canvas->AddComponent<Engine::UI::Canvas>();
    auto* scaler = canvas->AddComponent<Engine::UI::CanvasScaler>();
    scaler->uiScaleMode = Engine::UI::ScaleMode::ConstantPixelSize;
    Engine::UI::RectOf(canvas)->StretchToParent();
    canvas->AddComponent<Quorvel::UI::UILayout>();
    p.panel = Quorvel::UI::UIPropContainer::Create(canvas);
    return p;
}

void BM_PanelRebuildAfterAnEdit(benchmark::State& state) {
    Panel& p = Build();
    for (auto _ : state) {
        p.panel->Activate(p.layer, nullptr, true);
        Engine::UI::Canvas::ForceUpdateCanvases();
    }
    state.counters["rows"] = static_cast<double>(p.panel->ExpandedRows().size());
}
BENCHMARK(BM_PanelRebuildAfterAnEdit)->Unit(benchmark::kMicrosecond);

} // namespace

QV_BENCHMARK_MAIN();
