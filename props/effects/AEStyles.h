#pragma once
// Layer styles: shadow, outline, bevel, outer and inner glow and fill around and over the layer's
// shape. "_LayerStyles" draws in one blit; "_LayerStyles2" prepares one buffer per enabled style
// (passes 0 to 3) and composites them (pass 4), and its glass style is drawn by the layer
// compositor through RenderGlass.
#include "props/effects/AssetEffect.h"

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEStyles : public AssetEffect {
public:
    // Props created before this data version blur their shadow by the full radius.
    static constexpr Engine::Serial::Version kScaledShadow{1, 8, 1};

    static bool IsOld(const Data::NData& prop);
    // The shadow's blur radius for a prop.
    static float ShadowRadius(const Data::NData& prop, float blur) { return IsOld(prop) ? blur : 0.4f * blur; }
    // The prop the compositor asks about glass: the layer's first "_LayerStyles2" prop, when it
    // is shown and its glass is on; none otherwise.
    static Data::DataEffect* GlassProp(const std::vector<std::shared_ptr<Data::NData>>& props);

    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    // The glass picture of a layer (`source`, its finished picture) over the parent's `target`.
    static void RenderGlass(Data::DataEffect& ge, Engine::CommandBuffer& cmd,
                            const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target);

    // The ten settings of the glass material.
    struct GlassValues {
        float radius = 0.6f, angle = 45.0f;
        glm::vec4 diffuse{1.0f}, specular{1.0f};
        float intensity = 0.0f, elevation = 2.0f, specularAmount = 2.0f, shine = 1.4f, refraction = 0.25f, fill = 0.0f;
    };
    // The glass material's two passes over `source`, blended over `target`.
    static void DrawGlass(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                          const Engine::RenderTargetIdentifier& target, const GlassValues& v);

private:
    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
