/*
 * Connects the model, particle and generator props to the tables the rest of the program looks
 * them up in: prop classes, render passes, view templates, new-prop kinds, media registry and
 * layer hooks. Most entries are factories or function pointers, so the props themselves are made
 * later, when one of those tables is used.
 */
#include "props/models/RegisterModelViewTypes.h"

#include "model/nodes/Node.h"
#include "model/params/PropClasses.h"
#include "model/nodes/draw/ModelViewHooks.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "ops/OPNewProp.h"
#include "project/MediaRegistry.h"
#include "props/models/DataBallAction.h"
#include "props/models/DataParticulate.h"
#include "props/models/DataViewModel.h"
#include "props/models/ModelLayers.h"
#include "props/models/ViewBallAction.h"
#include "props/models/ViewModel.h"
#include "props/models/ViewModelBreakWindow.h"
#include "props/models/DataPathMirror.h"
#include "props/models/BuiltInModels.h"
#include "props/models/DataSaber.h"
#include "model/params/PPath.h"
#include "props/models/DataTwitch.h"
#include "props/models/RCShaderCopy.h"
#include "props/models/ViewParticulate.h"

namespace Quorvel {

// Types come first, then passes, templates and built-in models, and last the menu kinds and hooks
// through which props get created, so what a new prop may look up is registered before it can be
// asked for.
void RegisterModelViewTypes() {
    using namespace Data;
    using Renderer::ERenderCommand;
    using Renderer::RenderCommand;
    (void)DataSaber::StaticType();
    (void)DataPathMirror::StaticType();
    (void)DataTwitch::StaticType();
    (void)DataParticulate::StaticType();
    (void)DataBallAction::StaticType();
    (void)DataViewModel::StaticType();
    // DataViewModel is in neither this list nor the new-prop kinds below; only its static type is
    // touched here.
    PropClasses::Add<DataSaber>();
    PropClasses::Add<DataPathMirror>();
    PropClasses::Add<DataTwitch>();
    PropClasses::Add<DataParticulate>();
    PropClasses::Add<DataBallAction>();
    // Both kinds share one pass class. The kind is captured by value because the factory outlives
    // the loop variable.
    for (auto kind : {ERenderCommand::Saber, ERenderCommand::PathMirror})
        RenderCommand::Register(kind, [kind](auto p) { return std::make_shared<Renderer::RCShaderCopy>(kind, p); });
    RenderCommand::Register(ERenderCommand::Twitch, [](auto p) { return std::make_shared<Renderer::RCTwitch>(p); });
    RenderCommand::Register(ERenderCommand::Particulate,
                            [](auto p) { return std::make_shared<Renderer::RCParticulate>(p); });
    Models::ViewParticulate::RegisterTemplate();
    Models::ViewBallAction::RegisterTemplate();
    Models::ViewModel::RegisterTemplates();
    Models::ViewModelBreakWindow::RegisterTemplate();
    Models::BuiltInModels::Register();
    // The saber is registered under two menu paths, and both make the same class.
    Ops::OPNewProp::RegisterKind<DataSaber>("_NewProp/_Effect/_Saber");
    Ops::OPNewProp::RegisterKind<DataSaber>("_NewProp/_AssetStore/_Shine/_Saber");
    Ops::OPNewProp::RegisterKind<DataPathMirror>(DataPathMirror::kMenuPath);
    Ops::OPNewProp::RegisterKind<DataTwitch>(DataTwitch::kMenuPath);
    Ops::OPNewProp::RegisterKind<DataParticulate>(DataParticulate::kMenuPath);
    Ops::OPNewProp::RegisterKind<DataBallAction>(DataBallAction::kMenuPath);

    Project::MediaRegistry::SetModelFactory(
        [](const std::string& path) { return Logic::Node::New<Logic::NodeViewModelCustom>(path); });
    static bool collecting = false; // the registry keeps every collector it is given
    // Only the collector needs this guard; the other registrations run again on a repeated call.
    if (!collecting)
        Project::MediaRegistry::AddCollector(Logic::NodeViewModelCustom::StaticType().Name(),
                                             &Models::ModelLayers::Collect);
    collecting = true;

    auto& hooks = Logic::ModelViewHooks::Get();
    // A prop of another class fails the cast and answers false, so its source texture stays
    // visible.
    hooks.HideSourceTexture = [](const NData& prop) {
        auto* p = dynamic_cast<const DataParticulate*>(&prop);
        return p && p->HideSourceTexture();
    };
    hooks.CreateData = &Models::ModelLayers::CreateData;
    hooks.SetData = &Models::ModelLayers::SetData;
    // Without a path object the saber is built by its one-argument constructor; otherwise the
    // object is cast to PPath and handed over, shared with the caller.
    hooks.CreateSaber = [](Logic::Node& layer,
                           const std::shared_ptr<Engine::Serial::Object>& path) -> std::shared_ptr<NData> {
        if (!path) return std::make_shared<DataSaber>(&layer);
        return std::make_shared<DataSaber>(&layer, std::dynamic_pointer_cast<PPath>(path));
    };
}

} // namespace Quorvel
