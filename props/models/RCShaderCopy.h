#pragma once
// The pass of the path props (saber stroke, path mirror): the prop's globals, then the source
// copied into the target through the prop's material.
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCShaderCopy : public RenderCommand {
public:
    RCShaderCopy(ERenderCommand kind, std::shared_ptr<IRenderProperty> prop) : RenderCommand(kind, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
};

// The twitch pass: the shake of now and of one frame earlier, the optional blur, the copy
// through the "twitch" material, then the pixel sort and the glow when they are on.
class RCTwitch : public RenderCommand {
public:
    explicit RCTwitch(std::shared_ptr<IRenderProperty> prop) : RenderCommand(ERenderCommand::Twitch, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
};

// The particle prop's 2D pass: the image unchanged; the particle view samples it for the
// alpha and luminosity emitters.
class RCParticulate : public RenderCommand {
public:
    explicit RCParticulate(std::shared_ptr<IRenderProperty> prop)
        : RenderCommand(ERenderCommand::Particulate, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
    // Only the alpha and luminosity emitters read the image; for the others the pass is a copy.
    bool CopiesThrough() override;
};

} // namespace Quorvel::Renderer
