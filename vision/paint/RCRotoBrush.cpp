/*
 * Hands the layer image and, if there is one, the learned mask to the roto-brush material.
 */
#include "vision/paint/RCRotoBrush.h"

#include "render/RenderManager.h"
#include "vision/paint/DataRotoBrush.h"

namespace Quorvel::Renderer {

void RCRotoBrush::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* roto = dynamic_cast<Data::DataRotoBrush*>(Prop().get());
    auto mat = Prop() ? Prop()->GetMaterial() : nullptr;
    if (!cmd || !roto || !mat) {
        Copy(source, target);
        return;
    }
    cmd->SetGlobalTexture("_SourceTex", source);
    // The flag is set on every draw, so a value left by another prop cannot stand in for this
    // one's.
    cmd->SetGlobalInt("_has_mask", roto->RotoMask ? 1 : 0);
    if (roto->RotoMask) cmd->SetGlobalTexture("_rotomask", roto->RotoMask);
    cmd->Blit(source, target, mat);
}

} // namespace Quorvel::Renderer
