// The graph editor on a position keyed every frame for 10 s (2 channels x 300 keys): the time to
// rebuild its handles and segment lines after keys were added, and to redraw every curve, as
// a drag does each frame. CPU side only (lines and handles are placed, nothing is drawn).
#include "bench/BenchMain.h"
#include "core/Config.h"
#include "core/Context.h"
#include "core/PlayerConfig.h"
#include "engine/app/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiHarness.h"
#include "model/nodes/DataTransform.h"
#include "model/params/GroupParam.h"
#include "tests/support/ProjectTree.h"
#include "ui/curves/RegisterCurveTemplates.h"
#include "ui/curves/UICurveEditor.h"
#include "ui/curves/UIParamEditor.h"

#include <benchmark/benchmark.h>

namespace {

using Quorvel::Data::PKeyFrame;

// Fixture for one benchmark run: the constructor builds the project and opens the curve panel on
// the keyed position, the timed loops then call the panel's curve editor, and the destructor takes
// it all down again.
struct Graph {
    std::unique_ptr<Engine::UI::UiHarness> ui;
    Quorvel::UI::UIParamEditor* panel = nullptr;
    Engine::SceneObject* canvas = nullptr;

    // `keys` must be at least 2, because key times are divided by `keys - 1`.
    explicit Graph(int keys) {
        Engine::Application::ResetForTests();
        ui = std::make_unique<Engine::UI::UiHarness>(1280, 720);
        Quorvel::UI::RegisterCurveTemplates();
        auto root = QvTest::ProjectTree::Open();
        auto layer = Quorvel::Logic::Node::New<Quorvel::Logic::Node>(Quorvel::Logic::ENode::Normal);
        layer->TimeLine->Duration = layer->TimeLine->End = 10.0f;
        root->AddChild(layer);
        Quorvel::OpenProject::Current().Context->Node = layer;
        auto position = std::dynamic_pointer_cast<Quorvel::Data::GroupParam>(layer->Transform()->GetParam("_position"));
        for (int k = 0; k < keys; ++k)
            for (auto& c : position->Params) {
                // Times run from 0 to 1 inclusive and rise with k, so appending keeps each
                // channel's keys in order: with 300 keys the last one is at 299/299.
                auto key = std::make_shared<PKeyFrame>(static_cast<float>(k) / (keys - 1), c.get());
                // Scatters the values without a random source, so every run draws the same curve:
                // k = 1 gives 7919 % 13 = 2 and a value of about 0.56. The range is 0.5 to about
                // 0.87.
                key->y_ = 0.5f + 0.4f * static_cast<float>((k * 7919) % 13) / 13.0f;
                key->Handle = k % 2 ? PKeyFrame::EHandle::Bezier : PKeyFrame::EHandle::Interpolation;
                c->KeyFrames.push_back(key);
            }
        canvas = Engine::UI::CreateUiObject("Editor", nullptr);
        canvas->AddComponent<Engine::UI::Canvas>();
        Engine::UI::RectOf(canvas)->StretchToParent();
        Quorvel::PlayerConfig::SetCurveEditorMode(Quorvel::ECurveEditorMode::Full);
        panel = Quorvel::UI::UIParamEditor::Create(canvas);
        panel->Activate(Quorvel::EUIState::Curve, position, false);
        ui->Step(4);
    }
    // The canvas goes while the harness is still alive, and the project closes only after both.
    ~Graph() {
        Engine::SceneObject::DestroyImmediate(canvas);
        ui.reset();
        QvTest::ProjectTree::Close();
        Quorvel::PlayerConfig::SetCurveEditorMode(Quorvel::ECurveEditorMode::Easy);
    }
};

// The graph is built before the timed loop, so only the rebuild counts; the keys stay the same
// throughout.
void BM_CurveGraphRebuild(benchmark::State& state) {
    Graph g(static_cast<int>(state.range(0)));
    for (auto _ : state) g.panel->_CurveEditor->ResetCurve();
    // Two channels, so 300 keys give 600.
    state.counters["handles"] = static_cast<double>(2 * state.range(0));
}
BENCHMARK(BM_CurveGraphRebuild)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_CurveGraphRedraw(benchmark::State& state) {
    Graph g(static_cast<int>(state.range(0)));
    for (auto _ : state) g.panel->_CurveEditor->RefreshCurve();
}
// Two sizes, to show how the redraw grows with the number of keys.
BENCHMARK(BM_CurveGraphRedraw)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace

QV_BENCHMARK_MAIN();
