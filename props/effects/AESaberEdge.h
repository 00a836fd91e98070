#pragma once
#include "props/effects/AESoftGlow.h"

namespace Quorvel::AE {

// Saber edge: a glow from the layer blurred by "_spread" around the sharp layer; "_blend_mode" 1
// puts the glow behind the untouched layer.
class AESaberEdge : public AESoftGlow {
protected:
    void composite(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                   const Engine::RenderTargetIdentifier& target) override;
};

} // namespace Quorvel::AE
