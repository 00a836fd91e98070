#pragma once
// The particle view of a particle prop: our particle system set from the prop's settings and
// advanced to the layer's time (slowed by the time freeze), drawn in the colour pass as quads cut
// to the prop's shape, coloured from the layer's picture ("_texture") and shaded by its
// "_material" look. The simulated time is a pure function of the layer time, so seeking and
// playing show the same particles.
#include "engine/gpu/CommandBuffer.h"
#include "engine/scene/Component.h"
#include "props/models/ParticleSystem.h"

#include <limits>
#include <memory>

namespace Engine {
class Material;
class Mesh;
} // namespace Engine

namespace Quorvel::Data {
class DataParticulate;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Models {

class ViewParticulate : public Engine::Component {
public:
    static constexpr const char* kTemplatePath = "View/view_particulate";
    static void RegisterTemplate(); // idempotent

    Data::DataParticulate* data = nullptr; // the owning prop

    // Asks for a restart at the next draw.
    void Init() { restart_ = true; }
    bool RestartPending() const { return restart_; }
    // Advances the particles to the layer's time and draws them: shaded in the colour pass, with
    // the depth or motion-vector material in those passes.
    void Render3D(int mode);
    // The seconds of simulation a layer time stands for: the sum of (1 - time freeze) over the
    // frames before it.
    double SimulatedTime(float layerTime) const;
    // Reads the picture for the alpha and luminosity emitters: the points of a coarse grid over
    // it whose alpha (or luminosity) passes "_emitter/_threshold", in the layer's plane.
    void UpdateMasking(const Engine::RenderTargetIdentifier& source);
    static constexpr int kMaskColumns = 96;
    const std::vector<glm::vec3>& MaskPoints() const { return maskPoints_; }

    const ParticleSystem& System() const { return system_; }
    // Sets the system from the prop and advances it to `layerTime` (what Render3D does before
    // drawing).
    void Update(float layerTime);
    // The quads of the live particles (four corners each, colours from the particles), each
    // carrying its picture coordinate in its tangents; `aspect` is the layer's height / width.
    void BuildMesh(Engine::Mesh& mesh, float aspect) const;
    // Where on the layer's picture a particle takes its colour from: its birth point, moved by
    // "_texture/_uv_offset" and a random step up to "_texture/_uv_randomness".
    glm::vec2 TextureCoordinate(const Particle& p, float aspect) const;

private:
    void ApplySettings();
    void SetMaterial(Engine::Material& mat, const Logic::Node& layer) const;
    ParticleSystem system_;
    std::vector<glm::vec3> maskPoints_;
    bool restart_ = true;
    std::shared_ptr<Engine::Mesh> mesh_;
    std::shared_ptr<Engine::Material> mat_;
};

} // namespace Quorvel::Models
