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
            _position = startPos;
            _time = 0.0f;
            _startTime = startTime;
        }
        glm::vec4 MakeShaderParameter(float aspect) const { return {_position.x * aspect, _position.y, _time, 0.0f}; }
        glm::vec2 _position{0.0f};
        float _time = 1000.0f;
        float _startTime = 0.0f;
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

    const std::shared_ptr<Engine::Texture2D>& Profile(int k) const { return _gradTextures[static_cast<size_t>(k)]; }

private:
    std::array<std::shared_ptr<Engine::Texture2D>, 3> _gradTextures;
    std::array<Droplet, 3> _droplets;
    Data::DataEffect* _de = nullptr;
};

} // namespace Quorvel::AE
