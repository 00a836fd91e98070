#pragma once
// The pass of a colour mask: the layer's image keyed by colour, then refined and filled when the
// prop asks for it.
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCColorMask : public RenderCommand {
public:
    explicit RCColorMask(std::shared_ptr<IRenderProperty> prop)
        : RenderCommand(ERenderCommand::ColorMask, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
};

} // namespace Quorvel::Renderer
