#pragma once
// A model template that is a particle effect: the view holds our particle system with the
// author's settings, copies them into a new layer's prop, and on every colour pass writes the
// prop's values back, advances the system to the layer's time (restarting when the time went
// back), pushes every particle along its motion and colours it from four slots, optionally
// driven by audio bands.
#include "props/models/ParticleSystem.h"
#include "props/models/ViewModel.h"

#include <array>
#include <limits>

namespace Quorvel::Data {
class AnimParam;
}

namespace Quorvel::Models {

class ViewParticle : public ViewModel {
public:
    static constexpr float kNone = std::numeric_limits<float>::max();

    ParticleSystem System;
    // The push of "_particle/_acceleration" (per particle: it may follow a random audio band).
    float PushOf(size_t slot) const;

    std::shared_ptr<Data::DataViewModel> CreateData(const std::string& name, Logic::Node* node) override;
    void SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) override;
    void ResetForPlaying() override;
    // Colour pass only: UpdateParticle, then the particles.
    void Render3D(int mode) override;
    void RenderTo(bool preview, const Engine::RenderTargetIdentifier& source,
                  const Engine::RenderTargetIdentifier& target, float w, float h) override;

    void InitializeIfNeeded();
    void UpdateParticle();
    // The colour of particle slot `pid` for colour slot `slot` (0..3).
    glm::vec4 GetColor(size_t pid, int slot) const;

    float LastTime() const { return lastTime_; }
    const std::vector<int>& ColorIndexes() const { return colorIndexes_; }
    bool Bursts() const; // the bursts carry the emit rate

private:
    struct Band {
        std::vector<float> levels; // none: no audio this frame
        int channel = -1;          // -1: each particle's own random band
    };
    Band BandOf(Data::AnimParam& p, int frame) const;
    float Level(const Band& b, size_t pid) const;
    void ApplySettings();

    std::vector<int> bandIndexes_, colorIndexes_;
    float lastTime_ = kNone;
    std::uint32_t seeded_ = 0;
    bool initialized_ = false;
    std::array<Band, 4> colorBands_;
    std::array<glm::vec4, 4> colors_{};
    Band pushBand_;
    float push_ = 0, pushAmp_ = 0;
    std::shared_ptr<Engine::Mesh> mesh_;
    std::shared_ptr<Engine::Material> material_;
};

} // namespace Quorvel::Models
