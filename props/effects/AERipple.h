#pragma once
// One water ripple over the layer: the centre, colour, strength and intensity go to the asset's
// shader with a wave profile baked from one of three curves ("_count" picks it); the shader
// animates the ripple from the host's "_cur_time".
#include "props/effects/AssetEffect.h"
#include "props/effects/WaveCurve.h"

#include <glm/glm.hpp>

#include <array>

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AERipple : public AssetEffect {
public:
    static constexpr int kProfileWidth = 2048;

    class Droplet {
    public:
        void Reset(float startTime, glm::vec2 startPos) {
            position_ = startPos;
            time_ = 0.0f;
            startTime_ = startTime;
        }
        glm::vec4 MakeShaderParameter(float aspect) const { return {position_.x * aspect, position_.y, time_, 0.0f}; }
        glm::vec2 position_{0.0f};
        float time_ = 1000.0f;
        float startTime_ = 0.0f;
        bool Disabled = true;
    };

    AERipple();
    // The damped oscillation around 0.5 every profile starts with.
    static WaveCurve DefaultWaveform();
    // Which profile (0, 1, 2) a "_count" value picks: 1 the first, 2 the second, else the third.
    static int ProfileFor(float count);

    WaveCurve waveform0, waveform1, waveform2;

    void Release() override;
    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview) override;

    const std::shared_ptr<Engine::Texture2D>& Profile(int k) const { return gradTextures_[static_cast<size_t>(k)]; }

private:
    std::array<std::shared_ptr<Engine::Texture2D>, 3> gradTextures_;
    std::array<Droplet, 3> droplets_;
    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
