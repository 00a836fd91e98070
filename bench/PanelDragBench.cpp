// A drag on a number row of the running editor at 1280 x 720: the pointer pressed on the
// transform's opacity field and moved two pixels a frame for 120 frames through the toolkit's
// harness, each frame the editor's whole step (input, the edit, the layer redrawn, the panel)
// and its canvas drawn offscreen with the GPU work finished. Reports frames per second, and cpu_ms:
// the CPU time of every thread per frame (the software rasterizer's included), which a busy
// machine stretches far less than the frame's wall time.
#include "bench/BenchMain.h"
#include "bench/ProcessCpu.h"
#include "bench/RunningEditor.h"
#include "app/App.h"
#include "core/Env.h"
#include "engine/app/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UiHarness.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/PFloat.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "ops/OPSelectNode.h"
#include "tests/support/Gpu.h"
#include "ui/editor/canvas/EditorShell.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/editor/panels/UITipManager.h"
#include "ui/kit/ShellTemplates.h"
#include "ui/props/RegisterPropsPanel.h"
#include "ui/props/UIParam.h"
#include "ui/props/UIParamItem.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Quorvel::UI::UICanvasApp;

constexpr int kFrames = 120;

using QvBench::ProcessCpu;
constexpr float kStep = 2.0f; // pixels a frame

struct Editor {
    std::unique_ptr<Engine::UI::UiHarness> ui;
    std::shared_ptr<Quorvel::Logic::Node> layer;
    Quorvel::UI::UIParam* field = nullptr;
    std::vector<unsigned char> rgba;

    Editor() {
        ui = QvBench::StartRunningEditor(1280, 720);
        layer = QvBench::AddShapeLayer();
        layer->SelectedPropId = 0;
        Quorvel::Ops::OPSelectNode(layer).Update();
        ui->Step(4);
        auto* panel = Quorvel::UI::UIPropContainer::Instance();
        if (!panel) return;
        panel->Activate(layer, layer->Transform(), false); // the transform's rows shown
        ui->Step(4);
        Quorvel::UI::UIPropItem* transform = panel->PropList->FindProp(layer->Transform().get());
        if (!transform) return;
        for (Quorvel::UI::UIParamItem* row : transform->uiParams_)
            if (row->Param && row->Param->Name == "_opacity" && !row->UIParams.empty()) field = row->UIParams[0];
    }
    ~Editor() {
        Engine::Application::Shutdown();
        ui.reset();
    }
};

Editor& Shared() { return QvBench::Shared<Editor>(); }

void BM_DragANumberRow(benchmark::State& state) {
    Editor& e = Shared();
    if (!e.field) {
        state.SkipWithError("no opacity field in the panel");
        return;
    }
    const glm::vec2 at = Engine::UI::UiHarness::CenterOf(e.field->Owner());
    auto opacity = std::dynamic_pointer_cast<Quorvel::Data::PFloat>(e.layer->Transform()->GetParam("_opacity"));
    if (!opacity) {
        state.SkipWithError("no opacity parameter");
        return;
    }
    float lowest = opacity->Value;
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        e.ui->Press(at);
        const auto start = std::chrono::steady_clock::now();
        const double c0 = ProcessCpu();
        for (int i = 1; i <= kFrames; ++i) {
            // Left, then back, two pixels a frame (slower moves that start on the reset value stay
            // on it): the value changes every frame and stays inside its range all the way.
            const float dx = kStep * static_cast<float>(i <= kFrames / 2 ? -i : i - kFrames);
            e.ui->Move(at + glm::vec2(dx, 0));
            e.ui->Capture(e.rgba);
            lowest = std::min(lowest, opacity->Value);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += ProcessCpu() - c0;
        e.ui->Release();
        Quorvel::Ops::OPManager::Main().RunAll();
        e.ui->Step(2);
    }
    // A drag that leaves the value as it was measures no edit.
    if (lowest >= 1.0f) state.SkipWithError("the drag did not change the value");
    state.counters["lowest_opacity"] = lowest;
    state.counters["fps"] = seconds > 0 ? kFrames * static_cast<double>(state.iterations()) / seconds : 0.0;
    state.counters["frame_ms"] = seconds * 1000.0 / (kFrames * static_cast<double>(state.iterations()));
    state.counters["cpu_ms"] = cpu * 1000.0 / (kFrames * static_cast<double>(state.iterations()));
    state.SetLabel("1280x720");
}
BENCHMARK(BM_DragANumberRow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

QV_BENCHMARK_MAIN();
