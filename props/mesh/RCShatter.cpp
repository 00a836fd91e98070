/*
 * Sets the shader globals of a shatter prop when the cast and the shared command buffer allow it,
 * then copies the image on either way.
 */
#include "props/mesh/RCShatter.h"

#include "props/mesh/DataShatter.h"
#include "render/RenderManager.h"

namespace Quorvel::Renderer {

void RCShatter::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto* prop = dynamic_cast<Data::DataShatter*>(Prop().get());
    if (prop && RenderManager::SharedCommandBuffer) prop->SetShader(source, *RenderManager::SharedCommandBuffer);
    Copy(source, target);
}

} // namespace Quorvel::Renderer
