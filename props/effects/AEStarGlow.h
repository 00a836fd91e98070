#pragma once
// Star streaks: the bright part at the render size divided by "_blur" (pass 1), smeared in eight
// steps along each of "_streaks" directions spread evenly from "_angle" (pass 2), every direction
// added into one target (pass 3), and that composited over the layer (pass 4).
#include "props/effects/AssetEffect.h"

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEStarGlow : public AssetEffect {
public:
    static constexpr int kSteps = 8;
    // The working size for a render size and a "_blur" divisor; a divisor below 1 counts as 1.
    static void WorkingSize(int divisor, int& width, int& height);
    // min(sqrt(length), 0.99); a negative or NaN length gives 0.
    static float Attenuation(float length);

    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview) override;

private:
    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
