#pragma once
// The pass of the curve colour props: the prop's globals, its inner mask as "_Mask" when it is on,
// then one blit of the source through the prop's material.
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCColorCurve : public RenderCommand {
public:
    explicit RCColorCurve(std::shared_ptr<IRenderProperty> prop)
        : RenderCommand(ERenderCommand::ColorCurve, std::move(prop)) {}
    // Without a prop, a command buffer or a material the source is copied.
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
};

} // namespace Quorvel::Renderer
