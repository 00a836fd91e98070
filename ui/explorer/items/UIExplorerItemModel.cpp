/*
 * Shows a 3D model entry as a tile in two steps. Activation sets the name, makes the target, puts
 * up the loading mark and only notes the template; the next update instantiates that template,
 * gives its view data of its own and renders it once into the target. The instance then stays,
 * inactive, until a release, the tile's destruction or the next load destroys it.
 */
#include "ui/explorer/items/UIExplorerItemModel.h"

#include "core/Extension.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "render/RenderManager.h"
#include "core/Context.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Canvas.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "props/models/BuiltInModels.h"
#include "props/models/DataViewModel.h"
#include "props/models/ViewModel.h"

#include <vector>

namespace Quorvel::UI {

// The template a layer made from this entry instantiates, named as the new layer names it.
std::string UIExplorerItemModel::TemplateOf(const std::string& path) {
    const std::string asset = Models::BuiltInModels::AssetNameOf(path);
    return asset.empty() ? "" : Logic::NodeViewModel::TemplatePath(asset, false);
}

void UIExplorerItemModel::Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) {
    UIExplorerItem::Activate(owner, std::move(exp), std::move(handler));
    releasePreview();
    loaded_ = false;
    if (!exp_) return;
    if (Text) Text->SetText(Extension::LocString(exp_->Name));
    rt_ = Renderer::RenderManager::CreateRT(PreviewSize, PreviewSize);
    if (Preview) Preview->texture = rt_;
    if (LoadingMark) LoadingMark->SetActive(true);
    template_ = TemplateOf(exp_->Path());
    pending_ = true;
}

void UIExplorerItemModel::Update() {
    UIExplorerItemEffect::Update();
    if (!pending_) return;
    // Cleared before the load, so a template that fails is not tried again on every frame.
    pending_ = false;
    load();
}

// The template's view gets a prop of its own (never added to a layer) and draws its thumbnail.
void UIExplorerItemModel::load() {
    // Activate leaves the previous entry's instance in place, so it is destroyed here before
    // model_ is overwritten.
    releaseModel();
    Engine::SceneObject* o = template_.empty() ? nullptr : Engine::Templates::Instantiate(template_, Owner());
    model_ = o ? o->GetComponent<Models::ViewModel>() : nullptr;
    if (!model_) {
        // An object without the view component would otherwise stay under the tile. On this path
        // loaded_ stays false and the loading mark stays up.
        if (o) Engine::SceneObject::DestroyImmediate(o);
        Engine::Log::Warning("no model template " + template_ + " for its tile");
        return;
    }
    o->SetActive(false); // the tile shows the picture only
    const auto& context = Quorvel::OpenProject::Current().Context;
    Logic::Node* node = context ? context->Node.get() : nullptr;
    modelData_ = std::make_shared<Data::DataViewModel>(template_, node, model_->Params);
    model_->SetData(node, modelData_);
    if (rt_) {
        Renderer::RenderManager::BeginRender();
        model_->RenderTo(true, Engine::RenderTargetIdentifier(), rt_, PreviewSize, PreviewSize);
        Renderer::RenderManager::EndRender();
    }
    loaded_ = true;
    if (LoadingMark) LoadingMark->SetActive(false);
    Engine::UI::Canvas::MarkDirty();
}

void UIExplorerItemModel::releaseModel() {
    // The whole instantiated object goes, not just its view. The pointer is nulled, so a second
    // call, as when OnDestroy follows OnRelease, does nothing.
    if (model_) Engine::SceneObject::DestroyImmediate(model_->Owner());
    model_ = nullptr;
    modelData_.reset();
}

void UIExplorerItemModel::OnRelease() {
    // A tile released before its first update must not load a model afterwards.
    pending_ = false;
    releaseModel();
    UIExplorerItemEffect::OnRelease();
}

void UIExplorerItemModel::OnDestroy() {
    releaseModel();
    UIExplorerItemEffect::OnDestroy();
}

} // namespace Quorvel::UI
