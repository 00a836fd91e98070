/*
 * Shows a look-up table as a tile: activation loads the table's texture, draws the preview source
 * through it into a square render target and gives that target to the preview image. Release and
 * destruction both drop the tile's reference to the table.
 */
#include "ui/explorer/items/UIExplorerItemLut.h"

#include "engine/gpu/RenderTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "props/effects/AELut.h"
#include "props/effects/EffectAssets.h"
#include "render/RenderManager.h"

namespace Quorvel::UI {

using Renderer::RenderManager;

void UIExplorerItemLut::Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) {
    UIExplorerItem::Activate(owner, std::move(exp), std::move(handler));
    // A tile may be activated again for another entry, so the old preview and table go before the
    // early return below.
    releasePreview();
    lut_.reset();
    if (!exp_) return;
    if (Text) Text->SetText(exp_->Name);
    lut_ = AE::EffectAssets::Texture(exp_->Path());
    rt_ = RenderManager::CreateRT(PreviewSize, PreviewSize);
    if (Preview) Preview->texture = rt_;
    if (!lut_ || !rt_) return;
    RenderManager::BeginRender();
    const auto source = previewSource();
    RenderManager::EndRender();
    if (source) AE::AELut::RenderToPreview(source, rt_, lut_);
}

void UIExplorerItemLut::OnRelease() {
    UIExplorerItemEffect::OnRelease();
    lut_.reset();
}

void UIExplorerItemLut::OnDestroy() {
    UIExplorerItemEffect::OnDestroy();
    lut_.reset();
}

} // namespace Quorvel::UI
