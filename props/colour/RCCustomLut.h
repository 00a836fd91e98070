#pragma once
// The look-up-table pass: draws the prop's inner mask as "_Mask" when it is on, then lets the
// prop apply its table.
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCCustomLut : public RenderCommand {
public:
    explicit RCCustomLut(std::shared_ptr<IRenderProperty> prop)
        : RenderCommand(ERenderCommand::CustomLut, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
};

} // namespace Quorvel::Renderer
