#pragma once
// Separable Gaussian blur at half resolution through the shared "gaussian_blur_auto" material
// (down-sample, horizontal, vertical, up-sample); "_amount" is the radius in layer pixels.
#include "props/effects/AssetEffect.h"

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEGaussianBlur : public AssetEffect {
public:
    // Below this radius the layer is copied unchanged.
    static constexpr float kMinAmount = 0.0001f;

    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    bool AppliesInnerMask() const override { return false; }

private:
    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
