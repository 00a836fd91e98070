/*
 * Binds a tile to a node and draws that node's effect into a render texture the tile owns.
 * Activate derives the effect's path, creates its data against the context's node, then renders it
 * over a source thumbnail. The path and the source come from two virtual methods, so a derived
 * tile changes what is drawn without repeating the rendering. The texture and the effect data are
 * given back before each new binding, on release and on destroy.
 */
#include "ui/explorer/items/UIExplorerItemEffect.h"
#include "model/OpenProject.h"

#include "core/Context.h"
#include "core/Extension.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/NodeAdjustment.h"
#include "props/effects/DataEffect.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

namespace Quorvel::UI {

using Renderer::RenderManager;

// Everything up to the first slash is replaced: "_Page/_Blur/_Soft" becomes "_Effect/_Blur/_Soft",
// and a path with no slash becomes just "_Effect/". The special entries are compared after that,
// so they match whatever the first segment was.
std::string UIExplorerItemEffect::EffectPathOf(const std::string& path) {
    const size_t slash = path.find('/');
    const std::string p = "_Effect/" + (slash == std::string::npos ? std::string() : path.substr(slash + 1));
    if (p == "_Effect/_AssetStore/_Stylize/_RepeTile") return "_Effect/_AssetStore/_Stylize/_MotionTile";
    if (p == "_Effect/_AssetStore/_Shine/_Saber") return "_Effect/_AssetStore/_Nature/_SaberEdge";
    if (p == "_Effect/_AssetStore/_Distort/_PathMirror") return "_Effect/_AssetStore/_Distort/_Mirror";
    return p;
}

std::string UIExplorerItemEffect::effectPath() const { return exp_ ? EffectPathOf(exp_->Path()) : ""; }

std::shared_ptr<Engine::Texture> UIExplorerItemEffect::previewSource() const {
    auto& project = Quorvel::OpenProject::Current();
    auto ctx = project.Context;
    auto root = project.Root;
    if (!ctx || !root) return nullptr;
    // An adjustment layer changes what lies below it: its effects preview over the whole picture.
    if (std::dynamic_pointer_cast<Logic::NodeAdjustment>(ctx->Node)) {
        // Brings the thumbnail up to date from the full picture first; if either texture is
        // missing, the thumbnail is returned as it stands, even null, which Activate checks for.
        if (root->RT && root->UIRT) Renderer::RenderCommand::Copy(root->RT, root->UIRT);
        return root->UIRT;
    }
    auto shown = ctx->SubNode();
    if (!shown) return root->UIRT;
    if (shown->RT && shown->UIRT) Renderer::RenderCommand::Copy(shown->RT, shown->UIRT);
    return shown->UIRT;
}

void UIExplorerItemEffect::Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) {
    UIExplorerItem::Activate(owner, std::move(exp), std::move(handler));
    // Must come before the members are assigned again, or the previous texture would miss
    // DestroyRT and the previous effect its removal call.
    releasePreview();
    if (!exp_) return;
    if (Text) Text->SetText(Extension::LocString(exp_->Name));
    auto ctx = Quorvel::OpenProject::Current().Context;
    data_ = Data::DataEffect::Create(effectPath(), ctx && ctx->Node ? ctx->Node.get() : nullptr);
    rt_ = RenderManager::CreateRT(PreviewSize, PreviewSize);
    if (Preview) Preview->texture = rt_;
    if (!data_ || !rt_) return;
    RenderManager::BeginRender();
    // Asked for between BeginRender and EndRender because finding the source can itself copy
    // textures.
    const auto source = previewSource();
    if (auto* ae = data_->AE(); ae && source) ae->RenderToPreview(source, rt_);
    RenderManager::EndRender();
}

// Can run repeatedly or with nothing held, since each handle is cleared once it has been given
// back.
void UIExplorerItemEffect::releasePreview() {
    if (rt_) RenderManager::DestroyRT(rt_);
    rt_.reset();
    if (data_) data_->OnAddedOrRemoved(false);
    data_.reset();
    if (Preview) Preview->texture.reset();
}

void UIExplorerItemEffect::OnRelease() { releasePreview(); }
void UIExplorerItemEffect::OnDestroy() { releasePreview(); }

} // namespace Quorvel::UI
