/*
 * Creates the editor canvas and fills the hook tables through which the application, the
 * operations and playback reach its panels. The lambdas look the canvas up again on each call, so
 * a hook called while there is no canvas does nothing. Present draws the canvases to the window
 * and Shot draws them to a pixel buffer, both over the same background colour.
 */
#include "ui/shell/canvas/EditorShell.h"

#include "core/AppHooks.h"
#include "engine/gpu/Graphics.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/PngFile.h"
#include "engine/ui/UiRenderer.h"
#include "model/nodes/NodeServices.h"
#include "model/playback/PlaybackServices.h"
#include "ops/EditorHooks.h"
#include "ui/shell/bars/UIToolBar.h"
#include "ui/shell/canvas/ShellWidgets.h"
#include "ui/shell/canvas/UICanvasApp.h"
#include "ui/shell/files/UIFileChooser.h"
#include "ui/shell/newnode/DroppedFiles.h"
#include "ui/shell/newnode/NewNodeKinds.h"
#include "ui/shell/viewport/UIViewContainer.h"
#include "ui/shell/viewport/UIViewport.h"

namespace Quorvel::UI {

void EditorShell::Install() {
    UICanvasApp::Create();
    auto& app = AppHooks::Get();
    app.ActivateEditor = [](bool init) {
        if (auto* ui = UICanvasApp::Instance()) ui->Activate(init);
    };
    app.GoHome = [] {
        if (auto* ui = UICanvasApp::Instance()) ui->ToolBar->OnHome();
    };
    auto& ops = Ops::EditorHooks::Get();
    ops.ResetUI = [](const std::shared_ptr<Context>& context, bool resetSelectTimeNode) {
        if (auto* ui = UICanvasApp::Instance()) ui->ResetUI(context, resetSelectTimeNode);
    };
    ops.RefreshTool = [](int time) {
        // The canvas can exist without a view, so both are tested. The hook carries a whole
        // number, which is widened for the view's float parameter.
        if (auto* ui = UICanvasApp::Instance(); ui && ui->View()) ui->View()->RefreshTool(static_cast<float>(time));
    };
    auto& playback = Logic::PlaybackServices::Get();
    playback.SetView = [](std::shared_ptr<Engine::Texture> tex) {
        if (auto* ui = UICanvasApp::Instance(); ui && ui->View()) ui->View()->Viewport->SetView(std::move(tex));
    };
    Logic::NodeServices::Get().ShowOutput = [] {
        // Goes through the same viewport call as playback's SetView, with a null texture in place
        // of a frame.
        if (auto* ui = UICanvasApp::Instance(); ui && ui->View()) ui->View()->Viewport->SetView(nullptr);
    };
    UIFileChooser::InstallAsPicker();
    NewNodeKinds::Register();
    DroppedFiles::Install();
}

bool EditorShell::Present(int width, int height) {
    UICanvasApp* ui = UICanvasApp::Instance();
    // Returns before the render target is touched, so the caller can still draw something else
    // into the window.
    if (!ui || !ui->IsShown()) return false;
    const glm::vec4 bkg = ShellColors::Bkg();
    // The order matters: the window is bound first because the clear acts on the bound target, and
    // the clear comes before the canvases because it would wipe them.
    Engine::Graphics::SetRenderTarget(nullptr);
    Engine::Graphics::ClearRenderTarget(false, true, bkg);
    Engine::UiRenderer::RenderCanvases(nullptr, width, height);
    return true;
}

bool EditorShell::Shot(const std::string& path, int width, int height) {
    std::vector<unsigned char> rgba;
    // When rendering fails no file is written; a failed write also gives false.
    if (!Engine::UiRenderer::RenderToPixels(width, height, ShellColors::Bkg(), rgba)) return false;
    return Engine::WritePngFile(path, width, height, rgba);
}

} // namespace Quorvel::UI
