#pragma once
// Glow scan: the bloom pyramid of the glow with a threshold from "_threshold" and "_radius" on the
// colour channel "_channel", a scanning band in the composite, and optional smoothing (the layer
// blurred by "smooth_/_smoothness" first, composited over the sharp layer by pass 4).
#include "props/effects/AEGlow.h"

namespace Quorvel::AE {

class AEGlowScan : public AEGlow {
public:
    enum EScanPass { Composite2 = 4 };
    // "_BloomThreshold": from the threshold to a tenth of the radius above it.
    static glm::vec2 Threshold(float threshold, float radius) { return {threshold, threshold + 0.1f * radius}; }

    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview) override;

private:
    bool Smoothing() const;
};

} // namespace Quorvel::AE
