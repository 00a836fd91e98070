#pragma once
// The media-source pass: the texture-source prop's globals, then source drawn into target through
// its material ("tex_source"). Nothing when the 2D transform pass draws the layer directly.
#include "render/RenderCommand.h"

#include <functional>
#include <string>

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Renderer {

class RCTexSource : public RenderCommand {
public:
    explicit RCTexSource(std::shared_ptr<IRenderProperty> prop)
        : RenderCommand(ERenderCommand::TexSource, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
    // The segmentation and camera-tracker mask globals both passes write (-1: no mask).
    static void SetMaskGlobals(Engine::CommandBuffer& cmd);

    // Binds a layer's segmentation mask ("_has_sam2_mask" 1 and the "_sam2_" globals) when it has
    // one; returns a temporary target to release after the pass, or empty text. Installed by the
    // segmentation mask prop.
    using Sam2MaskBinder =
        std::function<std::string(Logic::Node&, const RenderTargetIdentifier&, Engine::CommandBuffer&)>;
    static void SetSam2MaskBinder(Sam2MaskBinder binder);
};

} // namespace Quorvel::Renderer
