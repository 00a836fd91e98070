#pragma once
// The blend pass: a layer's picture ("source_") over its parent's ("_dst") in the blend prop's
// mode and opacity, with the "blend" material drawn straight into the parent (which the draw reads
// through the feedback copy), over `area` only when given.
#include "render/RenderCommand.h"

namespace Quorvel::Data {
class DataBlend;
}

namespace Quorvel::Renderer {

class RCBlend : public RenderCommand {
public:
    explicit RCBlend(std::shared_ptr<IRenderProperty> prop) : RenderCommand(ERenderCommand::Blend, std::move(prop)) {}
    // Composites source into target through the prop.
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;

    static void Composite(Data::DataBlend& blend, const RenderTargetIdentifier& source,
                          const RenderTargetIdentifier& target, const LayerBounds::Area& area = std::nullopt);
    // The program variant of the prop's mode (keyword _BLEND_MODE_n of the blend shaders).
    static void SelectMode(Engine::Material& mat, Data::DataBlend& blend);
    // The mode SelectMode picks and the opacity SetShader binds; false when the mode has no
    // program variant of its own.
    static bool ModeAndOpacity(Data::DataBlend& blend, int& mode, float& opacity);
};

} // namespace Quorvel::Renderer
