/*
 * Runs the grading prop under its inner mask, or copies the source when the command buffer is
 * missing or the prop is of another type.
 */
#include "props/colour/RCColorGrading.h"

#include "props/colour/ColourInnerMask.h"
#include "props/colour/DataColorGrading.h"
#include "render/RenderManager.h"

namespace Quorvel::Renderer {

void RCColorGrading::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* prop = dynamic_cast<Data::DataColorGrading*>(Prop().get());
    if (!cmd || !prop) {
        Copy(source, target);
        return;
    }
    const std::string mask = Colour::BeginInnerMask(*prop, source, *cmd);
    prop->Render(*cmd, source, target);
    // Released only after prop->Render, which draws with the mask.
    if (!mask.empty()) RenderManager::ReleaseTempRT(mask);
}

} // namespace Quorvel::Renderer
