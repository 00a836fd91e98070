#include "props/colour/RCColorGrading.h"

#include "props/colour/ColourHooks.h"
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
    std::string mask;
    if (prop->HasMask() && prop->UseMask && prop->GetMask()) {
        mask = Colour::ColourHooks::Get().BeginMask(*prop->GetMask(), source);
        if (!mask.empty()) cmd->SetGlobalTexture("_Mask", mask);
    }
    prop->Render(*cmd, source, target);
    if (!mask.empty()) RenderManager::ReleaseTempRT(mask);
}

} // namespace Quorvel::Renderer
