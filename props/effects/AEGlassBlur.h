#pragma once
// Frosted glass: four blur levels (the full render size scaled by "_quality", then halved three
// times), each copied from the layer and blurred by two separable steps of the asset's
// "SeparableGlassBlur" shader, and all four combined with the layer by the asset's shader.
#include "props/effects/AssetEffect.h"

#include <array>

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEGlassBlur : public AssetEffect {
public:
    static constexpr int kLevels = 4;
    // The level sizes for a full render size and a quality; no side is below 1.
    static std::array<glm::ivec2, kLevels> LevelSizes(int width, int height, float quality);

    void Init(Data::NData* data) override;
    void Release() override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;

private:
    Data::DataEffect* de_ = nullptr;
    std::shared_ptr<Engine::Material> sepMaterial_;
};

} // namespace Quorvel::AE
