#pragma once
// RGB radial streaks: a persistent picture in which every render pushes the previous state away
// from "center_" (red furthest, blue least) and fades it, over the layer's current image; the
// streaks are laid over the layer by "_blend". Below a blend of 0.01 the layer is copied.
#include "props/effects/AssetEffect.h"
#include "props/effects/StateTargets.h"

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AERGBRadial : public AssetEffect {
public:
    static constexpr float kMinBlend = 0.01f;

    void Release() override { state_.Release(); }
    void ResetForPlaying() override { state_.Release(); }
    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview) override;

    const StateTargets& State() const { return state_; }

private:
    Data::DataEffect* de_ = nullptr;
    StateTargets state_;
};

} // namespace Quorvel::AE
