#pragma once
#include "props/effects/AssetEffect.h"

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

// Saber edge: a glow from the layer blurred by "_spread" around the sharp layer; "_blend_mode" 1
// puts the glow behind the untouched layer.
class AESaberEdge : public AssetEffect {
public:
    void Init(Data::NData* data) override;
    void Release() override {}
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;

private:
    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
