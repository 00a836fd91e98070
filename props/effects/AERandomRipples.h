#pragma once
// Random ripples: a wave simulation on the GPU in two persistent targets at the full render size;
// each render adds drops at places drawn from the render count "frame_" and steps the waves twice
// (pass 0), then bends the layer by them (pass 1). The count returns to 0 when playback starts.
#include "props/effects/AssetEffect.h"
#include "props/effects/StateTargets.h"

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AERandomRipples : public AssetEffect {
public:
    void Init(Data::NData* data) override;
    void Release() override { state_.Release(); }
    void ResetForPlaying() override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview) override;

    int Frame() const { return frame_; }
    const StateTargets& State() const { return state_; }

private:
    Data::DataEffect* de_ = nullptr;
    StateTargets state_; // _channelA, _channelA1
    int frame_ = 0;
};

} // namespace Quorvel::AE
