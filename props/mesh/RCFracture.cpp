/*
 * Lets a fracture property set its shader values when a shared command buffer exists, then copies
 * the source to the target in every case.
 */
#include "props/mesh/RCFracture.h"

#include "props/mesh/DataFracture.h"
#include "render/RenderManager.h"

namespace Quorvel::Renderer {

void RCFracture::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto* prop = dynamic_cast<Data::DataFracture*>(Prop().get());
    if (prop && RenderManager::SharedCommandBuffer) prop->SetShader(source, *RenderManager::SharedCommandBuffer);
    Copy(source, target);
}

} // namespace Quorvel::Renderer
