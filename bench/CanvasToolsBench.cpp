// The editor's preview frame with the canvas tools over it: a shape layer redrawn, the tools
// refreshed and the editor canvas drawn offscreen at 1280 x 800 (the GPU work finished), with no
// tool on, with the transform gizmo, with the path editor on a 24-point pen path, and with both.
// The tools' redraw should cost the frame little beside the frame without them.
#include "bench/BenchMain.h"
#include "app/App.h"
#include "core/Env.h"
#include "engine/app/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UiHarness.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PPath.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "ops/OPSelectNode.h"
#include "props/shapes/DataShape.h"
#include "tests/support/Gpu.h"
#include "ui/props/RegisterPropsPanel.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropItemInstance.h"
#include "ui/props/UIPropList.h"
#include "ui/kit/ShellTemplates.h"
#include "ui/editor/canvas/EditorShell.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/editor/panels/UITipManager.h"
#include "ui/editor/viewport/UIViewContainer.h"
#include "ui/tools/UIPathEditor.h"
#include "ui/tools/UITransform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Quorvel::UI::UICanvasApp;

struct Editor {
    std::unique_ptr<Engine::UI::UiHarness> ui;
    std::shared_ptr<Quorvel::Logic::Node> layer;
    Quorvel::UI::UIPropItem* transformRow = nullptr;
    Quorvel::UI::UIPropItem* shapeRow = nullptr;
    std::vector<unsigned char> rgba;

    Editor() {
        QvTest::SharedGfx();
        Engine::Application::ResetForTests();
        Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
        Engine::Prefs::DeleteAll();
        ui = std::make_unique<Engine::UI::UiHarness>(1280, 800);
        Quorvel::UI::RegisterShellTemplates();
        Quorvel::UI::RegisterPropsPanel();
        Quorvel::UI::EditorShell::Install();
        Engine::Prefs::SetInt(Quorvel::UI::UITipManager::SkipKey, 1);
        Quorvel::App::CreateMainScene("");
        for (int i = 0; i < 60 && !(UICanvasApp::Instance() && UICanvasApp::Instance()->IsShown()); ++i) ui->Step();
        ui->Step(30);
        auto& project = Quorvel::OpenProject::Current();
        layer = Quorvel::Logic::Node::New<Quorvel::Logic::NodeShape>(Quorvel::Logic::NodeShape::EType::Polygon);
        Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>(layer, project.Root));
        Quorvel::Ops::OPManager::Main().RunAll();
        auto shape = layer->GetProp<Quorvel::Data::DataShape>();
        shape->Get<Quorvel::Data::PEnum>("_shape_type")->Set(4.0f, false); // the pen tool
        auto path = shape->Get<Quorvel::Data::PPath>("_shape_path");
        path->Reset();
        for (int i = 0; i < 24; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 24.0f;
            const float r = i % 2 ? 0.25f : 0.15f;
            path->AddPoint({r * std::cos(a), r * std::sin(a)}, {0.02f, 0.0f}, {-0.02f, 0.0f}, 1);
        }
        path->Closed->Set(1.0f, false);
        layer->Transform()->Rot()->Set(10.0f, false);
        Quorvel::Ops::OPSelectNode(layer).Update();
        ui->Step(4);
        auto* panel = Quorvel::UI::UIPropContainer::Instance();
        transformRow = panel->PropList->FindProp(layer->Transform().get());
        shapeRow = panel->PropList->FindProp(shape.get());
    }
    ~Editor() {
        Engine::Application::Shutdown();
        ui.reset();
    }
    static Quorvel::UI::UIViewContainer* View() { return UICanvasApp::Instance()->View(); }

    void Use(bool gizmo, bool path) {
        View()->DeactivateTool();
        if (gizmo) transformRow->Instance->DoEnter();
        if (path) shapeRow->Instance->DoEnter();
        ui->Step(2);
    }
    // One preview frame: the layer drawn, the tools refreshed, the editor canvas drawn.
    void Frame() {
        layer->Draw(-1.0f, true);
        View()->RefreshTool(-1.0f);
        ui->Capture(rgba);
    }
};

Editor& Shared() {
    static Editor editor;
    return editor;
}

void BM_PreviewFrame(benchmark::State& state) {
    Editor& e = Shared();
    const bool gizmo = state.range(0) & 1, path = state.range(0) & 2;
    e.Use(gizmo, path);
    if ((gizmo && !Editor::View()->Trans->IsOn()) || (path && !Editor::View()->PathEditor->IsOn())) {
        state.SkipWithError("the tool did not switch on");
        return;
    }
    for (int i = 0; i < 5; ++i) e.Frame(); // caches and shaders warm before the timing
    for (auto _ : state) e.Frame();
    state.SetLabel(std::string(gizmo ? "gizmo" : "") + (gizmo && path ? "+" : "") + (path ? "path editor" : "") +
                   (!gizmo && !path ? "no tool" : ""));
}
BENCHMARK(BM_PreviewFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

QV_BENCHMARK_MAIN();

// The preview frame with the camera tracker's solved points over it: N points (all shown) rebuilt
// into one marker mesh and drawn in the root's 3D gizmo pass every frame.
#include "ui/tools/UICameraTracker.h"
#include "vision/tracking/DataCameraTracker.h"
#include "vision/tracking/SfmData.h"

namespace {

void BM_PreviewFrameWithSolvedPoints(benchmark::State& state) {
    Editor& e = Shared();
    e.Use(false, false);
    auto tracker = std::make_shared<Quorvel::Data::DataCameraTracker>(e.layer.get());
    std::vector<std::shared_ptr<Quorvel::Data::QVSfMPoint3D>> points;
    for (int i = 0; i < state.range(0); ++i) {
        auto p = std::make_shared<Quorvel::Data::QVSfMPoint3D>();
        p->x = std::sin(0.37f * float(i)) * 2.0f;
        p->y = std::cos(0.91f * float(i)) * 1.2f;
        p->z = 4.0f + std::fmod(0.13f * float(i), 3.0f);
        p->RMSE = float(i) / float(state.range(0));
        points.push_back(p);
    }
    tracker->SfmData = std::make_shared<Quorvel::Data::SfmData>(
        points,
        std::vector<std::shared_ptr<Quorvel::Data::QVSfMCamera>>{std::make_shared<Quorvel::Data::QVSfMCamera>()},
        e.layer->UID, std::map<int, double>{{0, 0.0}}, 0.5, 1.0, 35.0f, 36.0f, 24.0f);
    auto* tool = dynamic_cast<Quorvel::UI::UICameraTracker*>(Editor::View()->CameraTracker);
    tool->Activate(e.layer, tracker, nullptr);
    tool->FilterPercentage = 1.0f;
    for (int i = 0; i < 5; ++i) e.Frame();
    if (tool->DrawnMarkers() != int(state.range(0))) {
        state.SkipWithError("the points were not drawn");
        return;
    }
    for (auto _ : state) e.Frame();
    tool->Deactivate();
    state.SetLabel(std::to_string(state.range(0)) + " points");
}
BENCHMARK(BM_PreviewFrameWithSolvedPoints)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
