#pragma once
// The roto-brush pass: the layer image cut by the learned mask ("_rotomask", "_has_mask" 1) through
// the material "roto_brush"; without a mask the image passes unchanged.
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCRotoBrush : public RenderCommand {
public:
    explicit RCRotoBrush(std::shared_ptr<IRenderProperty> prop)
        : RenderCommand(ERenderCommand::RotoBrush, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
};

} // namespace Quorvel::Renderer
