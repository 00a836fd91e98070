#pragma once
// The effect pass: the effect prop's globals, the source, sizes and times, then the asset renders.
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCEffect : public RenderCommand {
public:
    explicit RCEffect(std::shared_ptr<IRenderProperty> prop) : RenderCommand(ERenderCommand::Effect, std::move(prop)) {}
    // Without an asset instance the source is copied.
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
    // The solid-colour fill without an inner mask.
    bool PaintsOneColour() override;
};

} // namespace Quorvel::Renderer
