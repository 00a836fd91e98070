#pragma once
// A one-blit effect that also hands its shader the "_evolution" value of the previous render as
// "_prev_evolution" (-1 before the first render after Init), when the asset has that parameter.
#include "props/effects/AssetEffect.h"

#include <optional>

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AESinglePass : public AssetEffect {
public:
    void Init(Data::NData* data) override;
    void ResetForPlaying() override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;

protected:
    Data::DataEffect* de_ = nullptr;
    float prevEvolution_ = -1.0f;

private:
    // The current "_evolution" value; none when the owner has no such parameter.
    std::optional<float> Evolution() const;
};

} // namespace Quorvel::AE
