/*
 * Draws a colour curve by blitting the source through the prop's own material, with the inner
 * mask's temporary target held only around that blit.
 */
#include "props/colour/RCColorCurve.h"

#include "engine/log/Log.h"
#include "model/params/NData.h"
#include "props/colour/ColourInnerMask.h"
#include "render/RenderManager.h"

namespace Quorvel::Renderer {

void RCColorCurve::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* prop = Prop().get();
    auto* data = dynamic_cast<Data::NData*>(prop);
    auto mat = prop ? prop->GetMaterial() : nullptr;
    if (!cmd || !data || !mat) {
        // Only the missing material is logged; the other two causes copy the source silently.
        if (cmd && data)
            Engine::Log::Once(Engine::LogType::Error, "colour curve: no material; the layer is drawn unchanged");
        Copy(source, target);
        return;
    }
    prop->SetShader(source, *cmd);
    const std::string mask = Colour::BeginInnerMask(*data, source, *cmd);
    cmd->SetGlobalTexture("_SourceTex", source);
    cmd->Blit(source, target, mat);
    // Released after the blit, which may sample the mask.
    if (!mask.empty()) RenderManager::ReleaseTempRT(mask);
}

} // namespace Quorvel::Renderer
