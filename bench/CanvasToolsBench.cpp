// The editor's preview frame with the canvas tools over it: a shape layer redrawn, the tools
// refreshed and the editor canvas drawn offscreen at 1280 x 800 (the GPU work finished), with no
// tool on, with the transform gizmo, with the path editor on a 24-point pen path, and with both.
// The tools' redraw should cost the frame little beside the frame without them.
#include "bench/BenchMain.h"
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
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PPath.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "ops/OPSelectNode.h"
#include "project/FileManager.h"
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
#include "ui/viewport/UIViewContainer.h"
#include "ui/tools/UIPathEditor.h"
#include "ui/tools/UITransform.h"
#include "ui/tools/ToolSpace.h"
#include "vision/paint/DataPainter.h"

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
        ui = QvBench::StartRunningEditor(1280, 800);
        layer = QvBench::AddShapeLayer();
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

Editor& Shared() { return QvBench::Shared<Editor>(); }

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

// One frame of a brush drag over the preview: the pointer moves 40 pixels, the tool lays the dabs
// along it into the canvas and the layer is redrawn, then the frame runs. Arg 0: the frame painter
// on the shape layer turned to its painted type; 1: the liquify brush on a layer of its own. The
// stroke stays open for the whole run and closes after it (one undo step).
void BM_BrushDragFrame(benchmark::State& state) {
    Editor& e = Shared();
    const bool liquify = state.range(0) == 1;
    auto shape = e.layer->GetProp<Quorvel::Data::DataShape>();
    std::shared_ptr<Quorvel::Logic::Node> layer = e.layer;
    if (liquify) {
        layer = Quorvel::Logic::Node::New<Quorvel::Logic::Node>(Quorvel::Logic::ENode::Normal);
        auto prop = std::make_shared<Quorvel::Data::DataLiquify>(layer.get());
        layer->Props->push_back(prop);
        Quorvel::Ops::OPManager::Main().Enqueue(
            std::make_shared<Quorvel::Ops::OPNewNode>(layer, Quorvel::OpenProject::Current().Root));
        Quorvel::Ops::OPManager::Main().RunAll();
        layer->SelectedPropId = static_cast<int>(layer->Props->size()) - 1;
    } else {
        shape->Get<Quorvel::Data::PEnum>("_shape_type")->Set(5.0f, false); // painted
        layer->SelectedPropId = layer->IndexOfProp(shape);
    }
    Quorvel::Ops::OPSelectNode(layer).Update();
    e.ui->Step(4);
    Editor::View()->DeactivateTool();
    auto* panel = Quorvel::UI::UIPropContainer::Instance();
    auto* row = panel->PropList->FindProp(liquify ? layer->Props->back().get() : shape.get());
    if (row && row->Instance) row->Instance->DoEnter();
    e.ui->Step(2);
    Quorvel::UI::UIViewTool* tool = liquify ? Editor::View()->PaintFlowTool : Editor::View()->PaintTool;
    if (!tool || !tool->IsOn()) {
        state.SkipWithError("the brush did not switch on");
        return;
    }
    const glm::vec2 a = Quorvel::UI::ToolSpace::DeNormalize({0.4f, 0.5f});
    const glm::vec2 b = a + glm::vec2(40.0f, 0.0f);
    e.ui->Press(a);
    e.ui->Move(a + glm::vec2(20.0f, 0.0f)); // past the drag threshold: the stroke begins
    bool there = false;
    for (auto _ : state) {
        e.ui->Move(there ? a : b);
        there = !there;
    }
    e.ui->Release();
    Quorvel::Ops::OPManager::Main().RunAll();
    state.SetLabel(liquify ? "liquify" : "frame painter");
    // The editor is as it was for the next run: the stroke (and the liquify layer) undone, and
    // no copy of a painted prop left in the history when the program ends.
    for (int i = liquify ? 2 : 1; i > 0; --i) {
        Quorvel::Ops::OPManager::Main().Undo();
        Quorvel::Ops::OPManager::Main().RunAll();
    }
    Quorvel::Ops::OPManager::Main().ClearUndoStack();
    Quorvel::Ops::OPManager::Main().ClearRedoStack();
    // Saved now, the project is clean when the program ends: the save on quitting would run
    // after the serializer's own statics are gone.
    Quorvel::Project::FileManager::Main().SaveProject(false, false);
    if (!liquify) shape->Get<Quorvel::Data::PEnum>("_shape_type")->Set(4.0f, false);
    Quorvel::Ops::OPSelectNode(e.layer).Update();
    Editor::View()->DeactivateTool();
    e.ui->Step(2);
}
BENCHMARK(BM_BrushDragFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
