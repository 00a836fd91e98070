#pragma once
// A soft glow: the layer blurred by "_spread" ("_bluredTex") combined with the sharp layer by
// every pass of the asset's shader.
#include "props/effects/AssetEffect.h"

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AESoftGlow : public AssetEffect {
public:
    void Init(Data::NData* data) override;
    void Release() override {}
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;

protected:
    // Draws the layer with the blurred copy bound: through the asset's shader into the target.
    virtual void composite(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                           const Engine::RenderTargetIdentifier& target);

    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
