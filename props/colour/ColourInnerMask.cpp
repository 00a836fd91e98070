/*
 * Applies a prop's inner mask to its pass in two independent parts, the mask's own shader globals
 * and the drawn mask texture.
 */
#include "props/colour/ColourInnerMask.h"

#include "model/params/NData.h"
#include "props/colour/ColourHooks.h"
#include "render/IRenderProperty.h"

namespace Quorvel::Colour {

void SetInnerMaskShader(const Data::NData& prop, const Engine::RenderTargetIdentifier& source,
                        Engine::CommandBuffer& cmd) {
    if (!prop.UseMask) return;
    auto mask = prop.GetMask();
    // The cast gives null both for a missing mask and for one that is no render property.
    if (auto* render = dynamic_cast<Renderer::IRenderProperty*>(mask.get())) render->SetShader(source, cmd);
}

std::string BeginInnerMask(Data::NData& prop, const Engine::RenderTargetIdentifier& source,
                           Engine::CommandBuffer& cmd) {
    if (!prop.HasMask() || !prop.UseMask) return {};
    auto mask = prop.GetMask();
    if (!mask) return {};
    std::string name = ColourHooks::Get().BeginMask(*mask, source);
    // Bound only when something was drawn.
    if (!name.empty()) cmd.SetGlobalTexture("_Mask", name);
    return name;
}

} // namespace Quorvel::Colour
