/*
 * Copies the source to the target, then blends over it the coverage that ShapeGenerator::Begin
 * drew, and releases that temporary target. Without a command buffer or an NData prop it is a
 * plain copy.
 */
#include "props/shapes/RCShape.h"

#include "model/params/NData.h"
#include "model/params/NodeBase.h"
#include "props/shapes/ShapeGenerator.h"
#include "render/RenderManager.h"

namespace Quorvel::Renderer {

void RCShape::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto* prop = dynamic_cast<Data::NData*>(Prop().get());
    if (!RenderManager::SharedCommandBuffer || !prop) {
        Copy(source, target);
        return;
    }
    // Cleared before Begin and Copy, since both take this source as input.
    if (prop->Node) {
        const auto& props = prop->Node->GetPropList();
        if (!props.empty() && props.front().get() == prop) Clear(source);
    }
    const std::string mask = Shapes::ShapeGenerator::Begin(*prop, source);
    Copy(source, target);
    if (mask.empty()) return;
    Blend(mask, target);
    RenderManager::ReleaseTempRT(mask);
}

} // namespace Quorvel::Renderer
