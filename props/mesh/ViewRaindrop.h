#pragma once
// The scene object behind the raindrop effect's running drops: it sets its drop system from the
// effect's parameters, advances it to the layer's time (restarting when the time goes back) and
// renders drops and trails, with the layer's picture to refract, into one target and the trails'
// smear into a distortion map, both through its own orthographic camera. The effect composites
// the two. Made from the "Particle1/rain_drop" template.
#include "engine/gpu/CommandBuffer.h"
#include "engine/render3d/Camera.h"
#include "engine/scene/Component.h"
#include "props/mesh/RaindropSystem.h"

#include <limits>
#include <memory>

namespace Engine {
class Mesh;
}
namespace Quorvel::Data {
class NData;
}

namespace Quorvel::Mesh {

class ViewRaindrop : public Engine::Component {
public:
    static constexpr const char* kTemplatePath = "Particle1/rain_drop";
    static void RegisterTemplate(); // idempotent

    Engine::Camera Camera;
    RaindropSystem System;

    ViewRaindrop();

    // Applies the effect's parameters and advances the drops to `wtime` seconds.
    void UpdateParticle(float wtime, const Data::NData& data);
    void RenderTo(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& distortMap,
                  const Engine::RenderTargetIdentifier& target, float wtime, const Data::NData& data, int viewportWidth,
                  int viewportHeight);

    // The projection's width and height for a viewport and "_trail/_scale".
    static glm::vec2 Extents(int viewportWidth, int viewportHeight, float scale);
    // The size curve's second key for "_trail/_spread".
    static float SizeKeyFor(float spread);
    // "_distortion": the intensity (0.8 when the effect has none) times the strength.
    static float Distortion(const Data::NData& data);

    const std::shared_ptr<Engine::Mesh>& DropsMesh() const { return dropsMesh_; }
    const std::shared_ptr<Engine::Mesh>& TrailMesh() const { return trailMesh_; }

private:
    void Bake();
    float lastTime_ = std::numeric_limits<float>::max();
    glm::vec2 extents_{10.0f, 10.0f};
    std::shared_ptr<Engine::Mesh> trailMesh_;
    std::shared_ptr<Engine::Mesh> dropsMesh_;
};

} // namespace Quorvel::Mesh
