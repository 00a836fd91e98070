#pragma once
// The pass of a primitive-shape prop: the layer's image replaced by the drawn shape, or passed on
// unchanged when the 3D scene draws the shape itself.
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCShape2 : public RenderCommand {
public:
    explicit RCShape2(std::shared_ptr<IRenderProperty> prop) : RenderCommand(ERenderCommand::Shape2, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
};

} // namespace Quorvel::Renderer
