#pragma once
// Light sweep: pass 0 measures how deep inside the layer's shape each pixel lies ("DistBuff", at
// the current render size); pass 1 runs a band of light across the layer with the time, brighter
// at the shape's edges by "_power".
#include "props/effects/AssetEffect.h"

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AELightSweep : public AssetEffect {
public:
    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;

private:
    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
