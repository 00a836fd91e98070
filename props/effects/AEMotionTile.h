#pragma once
// Motion tile: the asset's shader repeats the layer as tiles; this class adds the tiling
// parameters one frame away (back, or ahead when the motion blur looks forward) so that the shader
// can blur the tiles along their motion.
#include "props/effects/AssetEffect.h"

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEMotionTile : public AssetEffect {
public:
    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;

    // The layer time the "_prev" globals are evaluated at: one frame back or ahead, never below 0.
    float NeighbourTime() const;

private:
    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
