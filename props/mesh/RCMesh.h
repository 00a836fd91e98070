#pragma once
// The pass of a mesh prop: shader globals first; a prop drawn in the 3D scene passes the image on
// unchanged, any other draws its mesh into the target.
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCMesh : public RenderCommand {
public:
    explicit RCMesh(std::shared_ptr<IRenderProperty> prop) : RenderCommand(ERenderCommand::Mesh, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
};

} // namespace Quorvel::Renderer
