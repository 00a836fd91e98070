/*
 * Fills the program's type registries, then connects subsystems through callbacks placed in shared
 * service objects, so that a lower layer can ask for the frame rate, project size or running app
 * without including the code that answers. RegisterAll runs the folder entries first and ends with
 * InstallServices. Nearly all the callbacks capture nothing and look up the App or the open
 * project when called, so they can be installed before either exists and follow a change of
 * project.
 */
#include "app/Registration.h"

#include "app/App.h"
#include "app/PickerLayerTree.h"
#include "app/ProjectClose.h"
#include "core/AppServices.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "core/Util.h"
#include "core/RegisterCoreTypes.h"
#include "media/RegisterMediaTypes.h"
#include "model/OpenProject.h"
#include "model/RegisterModelTypes.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/NData.h"
#include "model/params/ParamServices.h"
#include "ops/EditorHooks.h"
#include "props/RegisterPropTypes.h"
#include "props/models/RegisterModelViewTypes.h"
#include "props/effects/EffectServices.h"
#include "props/shapes/DataTrackerRegionView.h"
#include "render/IRenderProperty.h"
#include "render/RegisterRenderPasses.h"
#include "render/RenderManager.h"
#include "ui/kit/UIStyleTextures.h"
#include "ui/props/RegisterPropsPanel.h"
#include "ui/timeline/TimelinePanels.h"
#include "ui/vision/VisionUI.h"
#include "vision/RegisterVisionTypes.h"

namespace Quorvel {

void RegisterAll() {
    RegisterCoreTypes();
    RegisterModelTypes();
    RegisterMediaTypes();
    RegisterVisionTypes();
    RegisterRenderPasses();
    RegisterPropTypes();
    RegisterModelViewTypes();
    UI::RegisterPropsPanel();
    InstallServices();
}

// Services are mostly assigned to named slots, so a second call puts an equivalent callback in
// place of the first instead of adding another.
void InstallServices() {
    auto& app = AppServices::Get();
    app.Running = [] { return App::Instance() != nullptr; };
    app.URL = [] { return App::URL(); };
    app.Assets = [] { return App::AssetManager(); };
    app.AudioSampler = [] { return App::AudioSampler.get(); };
    // The explicit return type makes this a reference to App::Exporter itself; without it the
    // lambda would return a copy of the pointer, and a caller's assignment would not reach the
    // App.
    app.Exporter = []() -> std::shared_ptr<Logic::Exporter>& { return App::Exporter; };
    app.LiveContext = [] { return OpenProject::Current().Context.get(); };
    app.OutputGone = [] {
        // Both tests are needed: ProjectClose::Close destroys the output without resetting the
        // pointer, so a non-null Output may already be dead.
        const auto& output = OpenProject::Current().Output;
        return !output || output->Destroyed;
    };
    app.NewProject = [] {
        if (App* a = App::Instance()) a->NewProject();
    };
    app.SoloNode = [](const std::shared_ptr<Logic::Node>& node) {
        if (App* a = App::Instance()) a->SoloNode(node);
    };
    app.ClearSolo = [] {
        if (App* a = App::Instance()) a->ClearSolo();
    };
    app.LockDeviceRotation = [](bool lock) {
        if (App* a = App::Instance()) a->LockDeviceRotation(lock);
    };
    app.RefreshNewVersionBadge = [] {
        if (App* a = App::Instance()) a->RefreshNewVersionBtn();
    };
    ProjectClose::Install();
    Util::SetFrameRateSource([] { return ProjectConfig::Instance().FPS(); });
    auto& ps = Data::ParamServices::Get();
    ps.FPS = [] { return ProjectConfig::Instance().FPS(); };
    ps.ProjectResolution = [] {
        int w = 0, h = 0;
        // Passes a fixed false where the render size source below passes the context's
        // ForceHighResolution, so the two sizes may differ.
        ProjectConfig::Instance().GetRes(w, h, false);
        return std::make_pair(w, h);
    };
    // Props that render answer their pass kind to the parameter model (hiding, transform space).
    ps.RenderCommandOf = [](const Data::NData& prop) -> std::optional<int> {
        // The cast gives null for a prop that does not render, and the caller then gets nullopt
        // rather than a pass number.
        auto* rp = dynamic_cast<const Renderer::IRenderProperty*>(&prop);
        if (!rp) return std::nullopt;
        return static_cast<int>(const_cast<Renderer::IRenderProperty*>(rp)->GetCommand());
    };
    InstallPickerLayerTree();
    // Screen offsets are measured against the viewport the model draws for.
    Util::SetViewportSizeSource([] { return Logic::NodeServices::Get().ViewportSize(); });
    Renderer::RenderManager::SetRenderSizeSource([](int& w, int& h) {
        const auto& context = OpenProject::Current().Context;
        // With no context open the flag is false.
        ProjectConfig::Instance().GetRes(w, h, context && context->ForceHighResolution);
    });
    Shapes::InstallTrackerRegions(); // the trackers' pen-tool regions are drawn by the shapes' view
    UI::InstallVisionUI();           // the tracker panel and the model dialog
    auto& fx = AE::EffectServices::Get();
    fx.LineTexture = []() -> std::shared_ptr<Engine::Texture> { return UI::UIStyleTextures::LineTexture(); };
    // A prop that changes a layer's node strip icons refreshes the strip's.
    Ops::EditorHooks::Get().RefreshNodeIcons = [](const Logic::NodeBase*) {
        UI::TimelinePanels::RefreshNodeStripIcons();
    };
    // A project read where it lies, outside the library, gets no log written beside it.
    Logger::SetProjectFolderSource([]() -> std::string {
        const auto& root = OpenProject::Current().Root;
        auto s = root ? root->GetProp<Data::DataProjectSetting>() : nullptr;
        // An empty string means no folder: with no root, no setting or an empty ProjectGUID,
        // ProjectPath is not asked.
        return s && !s->ProjectGUID.empty() && s->ReadFolder.empty() ? s->ProjectPath() : std::string();
    });
}

} // namespace Quorvel
