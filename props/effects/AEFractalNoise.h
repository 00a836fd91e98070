#pragma once
// Fractal noise fill: the asset's shader draws the noise; this class hands it the main and the
// sub-octave transforms of the noise coordinates as matrices.
#include "props/effects/AssetEffect.h"

#include <glm/glm.hpp>

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEFractalNoise : public AssetEffect {
public:
    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    // The browser shows no thumbnail of this fill: the preview keeps what it had.
    void RenderToPreview(const std::shared_ptr<Engine::Texture>&,
                         const std::shared_ptr<Engine::RenderTexture>&) override {}

    // translation (offset x 0.01) x rotation about z (degrees) x scale (1 / scale).
    static glm::mat4 NoiseTransform(float rotationDegrees, glm::vec2 scale, glm::vec2 offset);

private:
    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
