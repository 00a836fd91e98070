#pragma once
// The pass of a shatter prop: its shader globals, then the image unchanged (the pieces are drawn
// by the layer's 3D pass).
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCShatter : public RenderCommand {
public:
    explicit RCShatter(std::shared_ptr<IRenderProperty> prop)
        : RenderCommand(ERenderCommand::Shatter, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
};

} // namespace Quorvel::Renderer
