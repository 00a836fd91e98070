#pragma once
// The pass of a shape mask: the layer's image kept only where the mask's shape is.
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCShapeMask : public RenderCommand {
public:
    explicit RCShapeMask(std::shared_ptr<IRenderProperty> prop)
        : RenderCommand(ERenderCommand::ShapeMask, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
};

} // namespace Quorvel::Renderer
