#pragma once
// Dissolve: the layer fades out along one of the asset's pattern textures, chosen by "_type".
#include "props/effects/AssetEffect.h"

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEDissolve : public AssetEffect {
public:
    // The dissolve patterns: the asset's textures, in their order.
    std::vector<std::shared_ptr<Engine::Texture>> DissolveMaps;

    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview) override;

    // The pattern "_type" selects (truncated, clamped into the list); null without patterns.
    std::shared_ptr<Engine::Texture> Pattern() const;

private:
    void SetPattern(Engine::CommandBuffer& cmd) const;
    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
