/*
 * Draws the mask's coverage, then blits the source through the prop's own material, with the image
 * and the coverage bound as global textures. Without a buffer, prop or coverage the source is
 * copied.
 */
#include "props/shapes/RCShapeMask.h"

#include "props/shapes/DataShapeMask.h"
#include "props/shapes/ShapeGenerator.h"
#include "render/RenderManager.h"

namespace Quorvel::Renderer {

void RCShapeMask::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* prop = dynamic_cast<Data::DataShapeMask*>(Prop().get());
    if (!cmd || !prop) {
        Copy(source, target);
        return;
    }
    const std::string mask = Shapes::ShapeGenerator::Begin(*prop, source);
    if (mask.empty()) {
        Copy(source, target);
        return;
    }
    cmd->SetGlobalTexture("_SourceTex", source);
    cmd->SetGlobalTexture("_Mask", mask);
    cmd->Blit(source, target, prop->GetMaterial());
    // Released only once the blit that reads it is recorded.
    RenderManager::ReleaseTempRT(mask);
}

} // namespace Quorvel::Renderer
