#pragma once
// The media-source pass: the texture-source prop's globals, then source drawn into target through
// its material ("tex_source"). Nothing when the 2D transform pass draws the layer directly.
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCTexSource : public RenderCommand {
public:
    explicit RCTexSource(std::shared_ptr<IRenderProperty> prop)
        : RenderCommand(ERenderCommand::TexSource, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
    // The segmentation and camera-tracker mask globals both passes write (-1: no mask).
    static void SetMaskGlobals(Engine::CommandBuffer& cmd);
};

} // namespace Quorvel::Renderer
