#pragma once
// The pass of a shape prop: the shape drawn over the layer's image (over a cleared image when the
// shape is the layer's first prop).
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCShape : public RenderCommand {
public:
    explicit RCShape(std::shared_ptr<IRenderProperty> prop) : RenderCommand(ERenderCommand::Shape, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
};

} // namespace Quorvel::Renderer
