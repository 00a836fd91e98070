#include "ui/tools/ViewTools.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/tools/ToolTemplates.h"
#include "ui/tools/UIBoundViewer.h"
#include "ui/tools/UIPointViewers.h"
#include "ui/tools/UITransform.h"
#include "ui/tools/UIPathEditor.h"
#include "ui/tools/UIShape.h"
#include "ui/tools/UIMeshWarp.h"
#include "ui/tools/UIPuppet.h"
#include "ui/tools/UIColorMonitor.h"
#include "ui/tools/UIRangeTool.h"
#include "ui/tools/UIToolText.h"
#include "ui/tools/UIShape2.h"
#include "ui/tools/UITransform3D.h"
#include "ui/tools/BeatToolEditor.h"
#include "ui/tools/UICameraTracker.h"
#include "ui/tools/UIMotionTrackerViewer.h"
#include "ui/tools/UISAM2.h"
#include "ui/tools/UIPainter.h"
#include "ui/tools/UIPainterFlow.h"
#include "ui/tools/UIPainterRotoBrush.h"
#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/RenderTexture.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeServices.h"
#include "render/GlobalCamera.h"
#include "render/RenderManager.h"
#include "core/Context.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "ops/EditorHooks.h"
#include "ui/tools/ToolSpace.h"
#include "props/mesh/MeshWarpToolHooks.h"
#include "props/shapes/DataAISAM2.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Quorvel::UI {

namespace {

using Entry = std::pair<const char*, UIViewTool*>;

// Every tool field of the region by name, in field order.
std::vector<Entry> Entries(const UIViewContainer& v) {
    auto t = [](auto* p) { return static_cast<UIViewTool*>(p); };
    return {{"Trans", t(v.Trans)},
            {"Trans3D", t(v.Trans3D)},
            {"CameraTracker", v.CameraTracker},
            {"Shape", t(v.Shape)},
            {"SAM2", v.SAM2},
            {"PaintTool", v.PaintTool},
            {"PaintFlowTool", v.PaintFlowTool},
            {"PaintRotoTool", v.PaintRotoTool},
            {"CenterViewer", t(v.CenterViewer)},
            {"StartEndViewer", t(v.StartEndViewer)},
            {"MotionTrackerViewer", v.MotionTrackerViewer},
            {"ScreenPointViewer", t(v.ScreenPointViewer)},
            {"RotViewer", t(v.RotViewer)},
            {"MeshWarp", t(v.MeshWarp)},
            {"PuppetTool", t(v.PuppetTool)},
            {"ColorMonitor", t(v.ColorMonitor)},
            {"FaceTool", t(v.FaceTool)},
            {"RangeTool", t(v.RangeTool)},
            {"AudioTool", t(v.AudioTool)},
            {"TextTool", t(v.TextTool)},
            {"Shape2", t(v.Shape2)},
            {"ThreeDParticle", t(v.ThreeDParticle)}};
}

// The order in which the region refreshes and switches off its tools.
constexpr const char* kOrder[] = {
    "Trans",          "Trans3D",           "CameraTracker", "Shape",         "Shape2",        "SAM2",
    "ThreeDParticle", "AudioTool",         "RangeTool",     "TextTool",      "CenterViewer",  "StartEndViewer",
    "RotViewer",      "ScreenPointViewer", "PaintTool",     "PaintFlowTool", "PaintRotoTool", "MotionTrackerViewer",
    "PuppetTool",     "MeshWarp",          "FaceTool",      "ColorMonitor"};

template <class T>
T* Make(UIViewContainer& view, Engine::SceneObject* parent, const char* name) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject(name, parent);
    Engine::UI::RectOf(o)->StretchToParent();
    auto* tool = o->AddComponent<T>();
    if constexpr (std::is_base_of_v<UIViewTool, T>) tool->Region = &view;
    o->SetActive(false);
    return tool;
}

// The same for a tool that builds its own handles and panels once made.
template <class T>
T* MakeBuilt(UIViewContainer& view, Engine::SceneObject* parent, const char* name) {
    T* tool = Make<T>(view, parent, name);
    tool->Build();
    return tool;
}

} // namespace

void ViewTools::Build(UIViewContainer& view, Engine::SceneObject* over) {
    ToolTemplates::Register();
    BeatToolEditor::RegisterTemplate(); // the audio prop's row panel
    Engine::SceneObject* tools = Engine::UI::CreateUiObject("Tools", over);
    Engine::UI::RectOf(tools)->StretchToParent();
    view.Trans = Make<UITransform>(view, tools, "Trans");
    view.Trans3D = Make<UITransform3D>(view, tools, "Trans3D");
    view.BoundViewer = Make<UIBoundViewer>(view, tools, "BoundViewer");
    view.PathEditor = Make<UIPathEditor>(view, tools, "PathEditor");
    view.PathEditor->Region = &view;
    view.PathEditor->Build();
    view.Shape = MakeBuilt<UIShape>(view, tools, "Shape");
    view.MeshWarp = Make<UIMeshWarp>(view, tools, "MeshWarp");
    view.PuppetTool = MakeBuilt<UIPuppet>(view, tools, "PuppetTool");
    view.ColorMonitor = MakeBuilt<UIColorMonitor>(view, tools, "ColorMonitor");
    view.FaceTool = Make<UIFaceDIY>(view, tools, "FaceTool");
    view.RangeTool = Make<UIRangeTool>(view, tools, "RangeTool");
    view.AudioTool = Make<UIToolAudio>(view, tools, "AudioTool");
    view.TextTool = Make<UIToolText>(view, tools, "TextTool");
    view.Shape2 = MakeBuilt<UIShape2>(view, tools, "Shape2");
    view.ThreeDParticle = Make<UIParticulate>(view, tools, "ThreeDParticle");
    view.CenterViewer = Make<UICenterViewer>(view, tools, "CenterViewer");
    view.StartEndViewer = Make<UIStartEndViewer>(view, tools, "StartEndViewer");
    view.ScreenPointViewer = Make<UIScreenPointViewer>(view, tools, "ScreenPointViewer");
    view.RotViewer = Make<UIRotViewer>(view, tools, "RotViewer");
    view.CameraTracker = MakeBuilt<UICameraTracker>(view, tools, "CameraTracker");
    view.MotionTrackerViewer = MakeBuilt<UIMotionTrackerViewer>(view, tools, "MotionTrackerViewer");
    view.SAM2 = MakeBuilt<UISAM2>(view, tools, "SAM2");
    view.PaintTool = MakeBuilt<UIPainter>(view, tools, "PaintTool");
    view.PaintFlowTool = MakeBuilt<UIPainterFlow>(view, tools, "PaintFlowTool");
    view.PaintRotoTool = Make<UIPainterRotoBrush>(view, tools, "PaintRotoTool");
}

namespace {
// The editor's mesh-warp tool while it shows `prop`.
UIMeshWarp* WarpToolOf(const Data::DataMeshWarp& prop) {
    UIViewContainer* view = UIViewContainer::Shown();
    UIMeshWarp* tool = view ? view->MeshWarp : nullptr;
    return tool && tool->IsOn() && tool->Warp() == &prop ? tool : nullptr;
}
} // namespace

void ViewTools::InstallHooks() {
    // The 3D tool draws into the group's picture through the 3D camera, after its 3D layers.
    Logic::NodeServices::Get().DrawGizmos = [](Logic::Node& group) {
        UIViewContainer* view = UIViewContainer::Shown();
        UITransform3D* tool = view ? view->Trans3D : nullptr;
        auto* tracker = view ? dynamic_cast<UICameraTracker*>(view->CameraTracker) : nullptr;
        auto sfm = tracker && tracker->IsOn() ? tracker->SolveData() : nullptr;
        const auto& ctx = OpenProject::Current().Context;
        if (sfm && ctx && ctx->UIState() == EUIState::Export) sfm.reset();
        auto cmd = Renderer::RenderManager::SharedCommandBuffer;
        if ((!tool || !tool->IsOn()) && !sfm) return;
        if (!cmd || !group.RT) return;
        if (sfm) tracker->PoseCamera();
        Engine::Camera camera = Renderer::GlobalCamera::Camera;
        camera.aspect = static_cast<float>(group.RT->Width()) / static_cast<float>(std::max(group.RT->Height(), 1));
        Renderer::RenderManager::BeginRender();
        cmd->SetRenderTarget(group.RT);
        cmd->SetViewport(0, 0, group.RT->Width(), group.RT->Height());
        cmd->SetViewProjectionMatrices(camera.WorldToCameraMatrix(), camera.ProjectionMatrix());
        if (tool && tool->IsOn()) tool->DrawGizmos(group, camera);
        // The solved points over the root's picture, seen by the camera posed for the frame.
        if (sfm && &group == OpenProject::Current().Root.get()) tracker->DrawSfmData(*sfm, camera);
        Renderer::RenderManager::EndRender();
    };
    UICameraTracker::InstallHooks();
    Data::DataAISAM2::DropToolPoints = [](Data::DataAISAM2& prop) {
        UIViewContainer* view = UIViewContainer::Shown();
        UIViewTool* tool = view ? view->SAM2 : nullptr;
        if (auto* sam = dynamic_cast<UISAM2*>(tool); sam && sam->Data().get() == &prop) sam->DestroyHandlers();
    };
    auto& hooks = Data::MeshWarpToolHooks::Get();
    hooks.Reset = [](Data::DataMeshWarp& prop) {
        if (UIMeshWarp* tool = WarpToolOf(prop)) tool->Reset();
    };
    hooks.ResetLines = [](Data::DataMeshWarp& prop) {
        if (UIMeshWarp* tool = WarpToolOf(prop)) {
            tool->ResetLines();
            tool->RefreshLines();
        }
    };
}

UIViewTool* ViewTools::Find(const UIViewContainer& view, const std::string& name) {
    for (const auto& [n, tool] : Entries(view))
        if (name == n) return tool;
    return nullptr;
}

void ViewTools::RefreshAll(UIViewContainer& view) {
    for (const char* name : kOrder)
        if (UIViewTool* tool = Find(view, name); tool && tool->IsOn()) tool->Refresh();
}

void ViewTools::DeactivateAll(UIViewContainer& view) {
    for (const char* name : kOrder)
        if (UIViewTool* tool = Find(view, name); tool && tool->IsOn()) tool->Deactivate();
}

} // namespace Quorvel::UI
