/*
 * Sets a mesh property's shader values, then copies the image for the 3D pipeline or has the
 * property draw it in 2D.
 */
#include "props/mesh/RCMesh.h"

#include "props/mesh/DataExtruder.h"
#include "render/RenderManager.h"

namespace Quorvel::Renderer {

void RCMesh::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto* prop = dynamic_cast<Data::DataMesh*>(Prop().get());
    // The image is still passed on when nothing can be drawn.
    if (!RenderManager::SharedCommandBuffer || !prop) {
        Copy(source, target);
        return;
    }
    prop->SetShader(source, *RenderManager::SharedCommandBuffer);
    if (prop->Is3DPipeline()) Copy(source, target);
    else prop->Render2D(source, target);
}

} // namespace Quorvel::Renderer
