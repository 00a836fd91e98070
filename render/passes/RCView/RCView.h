#pragma once
// The view-render pass: a layer drawn by its view (text, models). Without a view it logs and
// copies its source.
#include "render/RenderCommand.h"

namespace Quorvel::Renderer {

class RCView : public RenderCommand {
public:
    explicit RCView(std::shared_ptr<IRenderProperty> prop)
        : RenderCommand(ERenderCommand::ViewRender, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
};

} // namespace Quorvel::Renderer
