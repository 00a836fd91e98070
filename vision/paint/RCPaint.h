#pragma once
// The pass of a paint canvas in a layer's own list: the source replaced by the canvas ("_paint")
// through the material "paint".
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCPaint : public RenderCommand {
public:
    explicit RCPaint(std::shared_ptr<IRenderProperty> prop) : RenderCommand(ERenderCommand::Paint, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
};

} // namespace Quorvel::Renderer
