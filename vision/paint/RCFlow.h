#pragma once
// The flow pass of the liquify and flow-map props: the layer image displaced by the prop's vector
// canvas through the material "flow".
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCFlow : public RenderCommand {
public:
    explicit RCFlow(std::shared_ptr<IRenderProperty> prop) : RenderCommand(ERenderCommand::Flow, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
};

} // namespace Quorvel::Renderer
