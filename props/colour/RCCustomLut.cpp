/*
 * Lets the custom look-up table prop draw source into target between setting up its inner mask and
 * releasing it.
 */
#include "props/colour/RCCustomLut.h"

#include "props/colour/ColourInnerMask.h"
#include "props/colour/DataCustomLut.h"
#include "render/RenderManager.h"

namespace Quorvel::Renderer {

void RCCustomLut::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* prop = dynamic_cast<Data::DataCustomLut*>(Prop().get());
    // The cast also gives null for a prop of another type, which then copies.
    if (!cmd || !prop) {
        Copy(source, target);
        return;
    }
    const std::string mask = Colour::BeginInnerMask(*prop, source, *cmd);
    prop->Render(*cmd, source, target);
    if (!mask.empty()) RenderManager::ReleaseTempRT(mask);
}

} // namespace Quorvel::Renderer
