/*
 * Writes the prop's shader values, then lets the prop draw itself into the target; a layer in the
 * 3D pipeline without Render2DIn3D gets a plain copy.
 */
#include "props/shapes/RCShape2.h"

#include "model/nodes/Node.h"
#include "props/shapes/DataShape2.h"
#include "render/RenderManager.h"

namespace Quorvel::Renderer {

void RCShape2::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto* prop = dynamic_cast<Data::DataShape2*>(Prop().get());
    if (!RenderManager::SharedCommandBuffer || !prop) {
        Copy(source, target);
        return;
    }
    // Stays above the pipeline test, so the values are recorded for both outcomes.
    prop->SetShader(source, *RenderManager::SharedCommandBuffer);
    auto* layer = prop->Layer();
    if (layer && layer->Is3DPipeline() && !layer->Render2DIn3D()) {
        Copy(source, target);
        return;
    }
    prop->Render2D(source, target);
}

} // namespace Quorvel::Renderer
