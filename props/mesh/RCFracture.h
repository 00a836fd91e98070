#pragma once
// The pass of a fracture prop: its shader globals, then the image unchanged (the shards are
// drawn by the layer's 3D pass).
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCFracture : public RenderCommand {
public:
    explicit RCFracture(std::shared_ptr<IRenderProperty> prop)
        : RenderCommand(ERenderCommand::Fracturer, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
};

} // namespace Quorvel::Renderer
