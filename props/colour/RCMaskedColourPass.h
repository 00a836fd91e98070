#pragma once
// The pass of a colour prop that applies itself under its inner mask: draws the mask as "_Mask"
// when it is on, then lets the prop render (the grading bakes and applies its table, the custom
// look-up table applies its table). Without the prop or a command buffer the source is copied.
#include "props/colour/ColourInnerMask.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

namespace Quorvel::Renderer {

template <class PropT, ERenderCommand PassKind>
class RCMaskedColourPass : public RenderCommand {
public:
    explicit RCMaskedColourPass(std::shared_ptr<IRenderProperty> prop) : RenderCommand(PassKind, std::move(prop)) {}

    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override {
        auto cmd = RenderManager::SharedCommandBuffer;
        auto* prop = dynamic_cast<PropT*>(Prop().get());
        if (!cmd || !prop) {
            Copy(source, target);
            return;
        }
        const std::string mask = Colour::BeginInnerMask(*prop, source, *cmd);
        prop->Render(*cmd, source, target);
        if (!mask.empty()) RenderManager::ReleaseTempRT(mask);
    }
};

} // namespace Quorvel::Renderer
