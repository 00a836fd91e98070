/*
 * Replaces the layer image with the paint canvas for the layer's current time. RestoreFrame runs
 * before PaintTex is read, so the check and the blit see the texture as it stands afterwards.
 */
#include "vision/paint/RCPaint.h"

#include "model/nodes/Node.h"
#include "render/RenderManager.h"
#include "vision/paint/DataPaint.h"

namespace Quorvel::Renderer {

void RCPaint::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* paint = dynamic_cast<Data::DataPaint*>(Prop().get());
    auto mat = Prop() ? Prop()->GetMaterial() : nullptr;
    if (!cmd || !paint || !mat) {
        Copy(source, target);
        return;
    }
    auto* layer = paint->Layer();
    paint->RestoreFrame(layer ? layer->CCurTime : 0.0f);
    // Without a canvas the target is cleared, not copied from the source.
    if (!paint->PaintTex) {
        Clear(target);
        return;
    }
    cmd->SetGlobalTexture("_paint", paint->PaintTex);
    cmd->Blit(source, target, mat);
}

} // namespace Quorvel::Renderer
