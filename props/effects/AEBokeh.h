#pragma once
// The cheap bokeh: a hexagonal ("_shape" 0) or octagonal aperture of radius "_blur_radius" built
// from directional blurs of the asset's shader (pass 0), combined by pass 1 (hexagon) or 2 (octagon).
#include "props/effects/AssetEffect.h"

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEBokeh : public AssetEffect {
public:
    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview) override;

private:
    void Blur(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& from, const char* to, glm::vec2 dir);
    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
