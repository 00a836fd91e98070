#pragma once
// A render pass of one prop (Render records it on the shared command buffer), and the shared
// command helpers the passes and the compositor use. Kinds whose pass is not registered yet get a
// pass-through pass that copies source to target, so a layer's pass chain never breaks.
#include "engine/gpu/CommandBuffer.h"
#include "render/ERenderCommand.h"
#include "render/IRenderProperty.h"
#include "render/tasks/LayerBounds/LayerBounds.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Quorvel::Renderer {

using Engine::RenderTargetIdentifier;

class RenderCommand {
public:
    RenderCommand(ERenderCommand kind, std::shared_ptr<IRenderProperty> prop);
    virtual ~RenderCommand() = default;

    // Records the pass from source into target. The default copies.
    virtual void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target);

    // Where the last Render can have drawn non-transparent pixels (LayerBounds); none: anywhere.
    virtual LayerBounds::Area OutputArea() const { return std::nullopt; }

    // Whether the pass hands its source on unchanged and does nothing else: a chain leaves it out.
    virtual bool CopiesThrough() { return false; }

    // Whether the pass paints one colour over its whole target whatever its source, so a one-pixel
    // target holds the same picture as a full-size one.
    virtual bool PaintsOneColour() { return false; }
    // For such a pass: the colour it paints (binding its globals), none when not known.
    virtual std::optional<glm::vec4> PaintedColour(const RenderTargetIdentifier& source) {
        (void)source;
        return std::nullopt;
    }

    ERenderCommand Kind() const { return kind_; }
    const std::shared_ptr<IRenderProperty>& Prop() const { return prop_; }

    // The pass object of a kind for a prop: the registered pass class, else the pass-through.
    static std::shared_ptr<RenderCommand> Create(ERenderCommand kind, std::shared_ptr<IRenderProperty> prop);
    using Factory = std::function<std::shared_ptr<RenderCommand>(std::shared_ptr<IRenderProperty> prop)>;
    // Pass classes register themselves here (one per kind; a later registration replaces it).
    static void Register(ERenderCommand kind, Factory factory);

    // Helpers; each records on RenderManager::SharedCommandBuffer (nothing when it does not exist).
    // A clear to transparent black (0, 0, 0, 0): the picture the "_clear" material draws, made by
    // the GPU's clear.
    static void Clear(const RenderTargetIdentifier& target);
    // Global int "_fill_type" 0, global colour "_fill_color", material "color".
    static void FillColor(const RenderTargetIdentifier& target, const glm::vec4& color);
    // Alpha blend of source over target ("_g_SrcTex" = source, "_g_DstTex" = target, material "_blend"):
    // the straight-alpha "over", equal to the Normal mode of the blend material. `area` limits the
    // drawn part of the target to where the source can be non-transparent.
    static void Blend(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target,
                      const LayerBounds::Area& area = std::nullopt);
    // Additive blend (material "_blend_add").
    static void BlendAdditive(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target);
    // Blurs source into the temporary target `name` (render size) and returns the name; the caller releases it.
    static std::string DoGaussianBlur(const RenderTargetIdentifier& source, int width, int height, float radius,
                                      const std::string& name);
    // Clips source by the channel "_clipping_channel" of mask ("_clip_mask"), in place, through "clip_temp".
    static void ClippingMask(const RenderTargetIdentifier& source, const RenderTargetIdentifier& mask);
    // A plain copy of source into target.
    static void Copy(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target);

private:
    ERenderCommand kind_;
    std::shared_ptr<IRenderProperty> prop_;
};

} // namespace Quorvel::Renderer
