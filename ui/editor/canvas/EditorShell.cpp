#include "ui/editor/canvas/EditorShell.h"
#include "model/OpenProject.h"
#include "core/Context.h"

#include "ui/hooks/AppHooks.h"
#include "ui/hooks/EditorEvents.h"
#include "core/Config.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/media/MediaLayerServices.h"
#include "model/playback/PlaybackServices.h"
#include "ops/EditorHooks.h"
#include "ui/export/UIExportEditor.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/editor/bars/UIStatus.h"
#include "ui/editor/bars/UIToolBar.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/kit/ShellTemplates.h"
#include "ui/editor/panels/UIOpticalFlowEditor.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIViewport.h"
#include "ui/tools/UIBoundViewer.h"

#include <cmath>

namespace Quorvel::UI {
namespace {

// The editor's viewport once it is laid out at the project's aspect ratio, else none (before the
// editor opens, and in the frame between a resolution change and the viewport's new fit).
const UIViewport* ShownViewport() {
    UICanvasApp* ui = UICanvasApp::Instance();
    // The MINI screen shows its own region while the editor's canvas is hidden behind it.
    const auto& ctx = Quorvel::OpenProject::Current().Context;
    const bool mini = ctx && ctx->IsMINI();
    UIViewContainer* view = ui && (ui->IsShown() || mini) ? ui->View() : nullptr;
    const UIViewport* viewport = view ? view->Viewport : nullptr;
    if (!viewport) return nullptr;
    const glm::vec2 size = viewport->ScreenSize(), project = Logic::NodeServices::ProjectViewportSize();
    if (size.x < 1.0f || size.y < 1.0f) return nullptr;
    const float aspect = size.x / size.y, wanted = project.x / project.y;
    return std::abs(aspect - wanted) <= 0.02f * wanted ? viewport : nullptr;
}

} // namespace

void EditorShell::Install() {
    RegisterShellTemplates(); // the shell widgets and the explorer, also where the shell services are not installed
    UICanvasApp::Create();
    auto& app = AppHooks::Get();
    app.ActivateEditor = [](bool init) {
        EditorEvents::Get().Opening.Invoke(init);
        if (auto* ui = UICanvasApp::Instance()) ui->Activate(init);
    };
    // At start-up: the time bar (rebuilt with the regions when the editor opens) is hidden.
    app.HideExportEditorAndTimeBar = [] {
        if (UIExportEditor* screen = UIExportEditor::Instance(); screen && screen->Shown()) screen->Deactivate(false);
        if (auto* ui = UICanvasApp::Instance(); ui && ui->TimeBar) ui->TimeBar->SetActive(false);
    };
    app.EditKeysHeld = [] {
        const auto* ui = UICanvasApp::Instance();
        return ui && ui->IsShown() && ui->EditKeysHeld();
    };
    app.GoHome = [] {
        if (auto* ui = UICanvasApp::Instance()) ui->ToolBar->OnHome();
    };
    auto& ops = Ops::EditorHooks::Get();
    // After each edit the editor re-shows its panels first; the time line's refresh follows.
    EditorEvents::Install();
    static int edited = 0;
    EditorEvents::Follow(EditorEvents::Get().Edited, edited,
                         [](const std::shared_ptr<Context>& context, bool resetSelectTimeNode) {
                             if (auto* ui = UICanvasApp::Instance()) ui->ResetUI(context, resetSelectTimeNode);
                         });
    static int clipChosen = 0;
    EditorEvents::Follow(EditorEvents::Get().ClipChosen, clipChosen, [](const Ops::EditorHooks::NodePtr& node) {
        const auto ctx = OpenProject::Current().Context;
        if (!ctx || !node) return;
        const bool other = ctx->SubNode() != node;
        if (UIParamEditor::IsShown() && other) UIParamEditor::Instance()->Deactivate(false, false);
        if (auto* ui = UICanvasApp::Instance(); ui && ui->Status && ctx->UIState() == EUIState::Prop)
            ui->Status->Activate(UIStatus::EType::Node, node, "", "", other);
    });
    ops.ActivateBoundViewer = [](const Ops::EditorHooks::NodePtr& node) {
        if (auto* ui = UICanvasApp::Instance(); ui && ui->View() && ui->View()->BoundViewer)
            ui->View()->BoundViewer->Activate(node);
    };
    ops.ResetZoomOffset = [] {
        UICanvasApp* ui = UICanvasApp::Instance();
        UIViewport* viewport = ui && ui->View() ? ui->View()->Viewport : nullptr;
        // Unzoomed already: no redraw for nothing.
        if (viewport && (viewport->CurrentZoom() != 1.0f || viewport->CurrentPan() != glm::vec2(0.5f)))
            viewport->ResetZoomOffset();
    };
    Config::Hooks().ResetViewport = [] {
        if (auto* ui = UICanvasApp::Instance(); ui && ui->View()) ui->View()->Viewport->Reset();
    };
    auto& playback = Logic::PlaybackServices::Get();
    playback.ResetKeyFrames = [] {
        if (auto* ui = UICanvasApp::Instance()) ui->ResetKeyFrames();
    };
    Logic::MediaLayerServices::Get().RefreshKeyFrames = [] {
        if (auto* ui = UICanvasApp::Instance()) ui->RefreshKeyFrames();
    };
    playback.RefreshTool = [](float time) {
        if (auto* ui = UICanvasApp::Instance(); ui && ui->View()) ui->View()->RefreshTool(time);
    };
    // A video layer shows the frames the optical-flow estimate measures while its panel is open.
    Logic::MediaLayerServices::Get().OpticalFlowPanelOpen = [] { return UIOpticalFlowEditor::AnyShown(); };
    auto& nodes = Logic::NodeServices::Get();
    nodes.ShowOutput = [] {
        if (auto* ui = UICanvasApp::Instance(); ui && ui->View()) ui->View()->Viewport->SetView(nullptr);
    };
    // The model's points map onto the viewport as the user sees it, once it is laid out.
    nodes.ViewportSize = [] {
        const UIViewport* viewport = ShownViewport();
        return viewport ? viewport->ScreenSize() : Logic::NodeServices::ProjectViewportSize();
    };
    nodes.NormalizePoint = [](glm::vec2 p) {
        const UIViewport* viewport = ShownViewport();
        return viewport ? viewport->NormalizePoint(p) : p / Logic::NodeServices::ProjectViewportSize();
    };
    nodes.DeNormalizePoint = [](glm::vec2 p) {
        const UIViewport* viewport = ShownViewport();
        return viewport ? viewport->DeNormalizePoint(p) : p * Logic::NodeServices::ProjectViewportSize();
    };
}

void EditorShell::ShowInViewport(std::shared_ptr<Engine::Texture> picture) {
    if (auto* ui = UICanvasApp::Instance(); ui && ui->View()) ui->View()->Viewport->SetView(std::move(picture));
}

bool EditorShell::Opening() {
    UICanvasApp* ui = UICanvasApp::Instance();
    return ui && (!ui->IsShown() || !ui->View() || ui->Cover->Owner()->ActiveSelf());
}

} // namespace Quorvel::UI
