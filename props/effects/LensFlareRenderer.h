#pragma once
// A small lens-flare renderer: a flare is a list of sprite elements laid out along the axis from
// its light through the centre of the flare camera's view; the batch turns every flare it holds
// into one mesh of coloured quads over a sprite atlas, drawn additively with the batch material.
#include "engine/gpu/Material.h"
#include "engine/mesh/Mesh.h"
#include "engine/render3d/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Quorvel::AE {

struct LensFlareElement {
    std::string Sprite;     // a sprite of the atlas ("_glow", "_glint", "_streak", "_ring", ...)
    float Offset = 0.0f;    // along the axis: 0 at the light, 1 at the view's centre, 2 mirrored
    float Size = 0.1f;      // height in world units (the view is 2 units wide)
    float Aspect = 1.0f;    // width over height
    glm::vec4 Color{1.0f};  // alpha is the element's strength
    float Rotation = 0.0f;  // degrees
    float Spin = 0.0f;      // degrees per second of the batch time
    bool AlongAxis = false; // turned to the axis (streaks stay level otherwise)
    float Scale = 1.0f;     // the factor the effect sets per render
};

class LensFlare : public Engine::Component {
public:
    void Init() { initialised_ = true; }
    bool Initialised() const { return initialised_; }

    std::vector<LensFlareElement> Elements;
    float GlobalScale = 1.0f;
    glm::vec4 GlobalTint{1.0f};
    glm::vec3 LensPosition{0.0f, 0.0f, 1.0f}; // in the flare camera's world space
    glm::vec2 NormalizedLensPosition{0.5f};

private:
    bool initialised_ = false;
};

// The orthographic camera the batch lays its flares out for.
class FlareCamera : public Engine::Component {
public:
    Engine::Camera Camera;
};

class LensFlareBatch : public Engine::Component {
public:
    // Sprite name -> atlas cell (uv rectangle x, y, width, height); a name not in the atlas draws
    // nothing.
    static bool SpriteRect(const std::string& sprite, glm::vec4& rect);

    // Finds the camera on the parent object, makes the mesh and the material.
    void Init();
    void AddFlare(LensFlare* flare);
    bool Dirty = false;
    float Time = 0.0f;
    FlareCamera* Camera() const { return camera_.Get(); }
    // Drops flares whose objects are gone.
    void Update();
    // Refills the mesh from the flares' elements.
    void UpdateFlares();
    const std::shared_ptr<Engine::Mesh>& Mesh() const { return mesh_; }
    const std::shared_ptr<Engine::Material>& Material() const { return material_; }
    size_t FlareCount() const { return flares_.size(); }

private:
    Engine::Handle<FlareCamera> camera_;
    std::vector<Engine::Handle<LensFlare>> flares_;
    std::shared_ptr<Engine::Mesh> mesh_;
    std::shared_ptr<Engine::Material> material_;
};

} // namespace Quorvel::AE
