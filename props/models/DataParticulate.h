#pragma once
// Turns its layer into a particle emitter: the emitter, particle, texture, material and
// turbulence settings as animatable parameters, read once per simulated frame by the prop's
// particle view (ViewParticulate), which draws the particles in the 3D pass. In the 2D chain
// the prop passes the image through.
#include "props/models/PropViews.h"
#include "model/params/NData.h"
#include "render/IRender3DProperty.h"
#include "render/IRenderProperty.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Quorvel::Models {
class ViewParticulate;
}

namespace Quorvel::Data {

class DataParticulate : public NData, public Renderer::IRenderProperty, public Renderer::IRender3DProperty {
    QV_SERIAL_CLASS(DataParticulate)
    static constexpr const char* kMenuPath = "_NewProp/_Effect/3D/_Particulate";
    DataParticulate() = default;
    explicit DataParticulate(Logic::NodeBase* node);
    ~DataParticulate() override;

    Models::ViewParticulate* View() const;

    // Settings at the layer's current time.
    int Shape() const;
    glm::vec3 InitialVelocity() const;
    float DirectionSpread() const;
    float SpeedRandomness() const;
    glm::vec3 Acceleration() const;
    float Drag() const;
    bool HideSourceTexture() const;
    float TimeFreeze() const;
    int EmitterType() const;
    float EmitterThreshold() const;
    glm::vec3 EmitterCenter() const;
    glm::vec3 EmitterSize() const;
    float RandomPosition() const;
    float MaxParticles() const;
    float Throttle() const; // the emit rate x 0.01
    bool Burst() const;
    float Life() const;
    float LifeRandomness() const;
    int ColorMode() const;
    glm::vec4 Color1() const;
    glm::vec4 Color2() const;
    float Scale() const;
    float ScaleRandomness() const;
    float Spin() const;
    float SpinRandomness() const;
    float SpeedToSpin() const;
    float UVRange() const;
    glm::vec2 UVOffset() const;
    float UVRandomness() const;
    float NoiseAmplitude() const;
    float NoiseFrequency() const;
    float NoiseMotion() const;

    void OnFixRef(Logic::NodeBase* node) override;
    void OnAddedOrRemoved(bool added) override;
    void ResetForPlaying() override;
    std::pair<std::string, int> GetWarningInfo() const override { return {"", 0}; }
    // A set of the pool size or the shape restarts the particles; a key edit does not.
    void OnDataChanged(const std::string& key, EDataChange change);

    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::Particulate; }
    void SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) override {}
    std::shared_ptr<Engine::Material> GetMaterial() override { return nullptr; }
    void Render3D(ERenderMode mode) override;

private:
    void Watch();
    Models::OwnedView<Models::ViewParticulate> view_; // its scene object belongs to this prop
};

} // namespace Quorvel::Data
