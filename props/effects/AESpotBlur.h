#pragma once
// Blurs drawn as a chain of three passes of the asset's shader, each reading the layer as its main
// texture and the previous stage as "_blur_source": the spot blur, and the bubble blur, which
// renders the same way with a shader of its own.
#include "props/effects/AssetEffect.h"

namespace Quorvel::AE {

class AESpotBlur : public AssetEffect {
public:
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
};

class AEBubbleBlur : public AESpotBlur {};

} // namespace Quorvel::AE
