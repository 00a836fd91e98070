#pragma once
// The colour-grading pass: draws the prop's inner mask as "_Mask" when it is on, then lets the prop
// bake and apply its table.
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCColorGrading : public RenderCommand {
public:
    explicit RCColorGrading(std::shared_ptr<IRenderProperty> prop)
        : RenderCommand(ERenderCommand::ColorGrading, std::move(prop)) {}
    // Without a grading prop or a command buffer the source is copied.
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
};

} // namespace Quorvel::Renderer
