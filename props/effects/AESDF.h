#pragma once
// The distance-field effect: every render the layer's distance field (threshold 0.8 on alpha, full
// size, 32-bit) goes to the asset's shader as "sdfTexture_", for outlines and glows at a distance.
#include "props/effects/AssetEffect.h"
#include "props/effects/SDFTextureGenerator.h"

#include <memory>

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AESDF : public AssetEffect {
public:
    static constexpr float kThreshold = 0.8f;

    void Init(Data::NData* data) override;
    void Release() override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;

    SDFTextureGenerator* Generator() const { return sdfGenerator_.get(); }

private:
    Data::DataEffect* de_ = nullptr;
    std::unique_ptr<SDFTextureGenerator> sdfGenerator_;
};

} // namespace Quorvel::AE
