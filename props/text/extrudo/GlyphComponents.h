#pragma once
// What a glyph object of the extruded-text scene component carries beside its mesh filter: the
// renderer with its materials and shadow settings, and an optional rigid body and collider.
// They are settings only: whoever draws or simulates the glyphs reads them.
#include "engine/scene/Component.h"

#include <memory>
#include <optional>
#include <vector>

namespace Engine {
class Material;
class Mesh;
} // namespace Engine

namespace Halvane::Extrudo {

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };
enum class LightProbeUsage { Off = 0, BlendProbes = 1, UseProxyVolume = 2, CustomProvided = 4 };

// Friction and bounce of a collider's surface.
struct PhysicsSurface {
    float Friction = 0.6f;
    float Bounce = 0.0f;
    bool operator==(const PhysicsSurface&) const = default;
};

class GlyphRenderer : public Engine::Component {
public:
    // One material per submesh of the glyph mesh, in submesh order.
    std::vector<std::shared_ptr<Engine::Material>> Materials;
    ShadowCastingMode ShadowCastMode = ShadowCastingMode::On;
    bool ReceiveShadows = true;
    LightProbeUsage ProbeUsage = LightProbeUsage::BlendProbes;
};

class GlyphRigidBody : public Engine::Component {
public:
    bool UseGravity = true;
    float Mass = 1.0f;
    float Drag = 0.0f;         // linear damping
    float AngularDrag = 0.05f; // angular damping
    bool IsKinematic = false;
};

class GlyphCollider : public Engine::Component {
public:
    std::optional<PhysicsSurface> Surface;
    bool IsTrigger = false;
};

// A box around the glyph mesh's bounds.
class GlyphBoxCollider : public GlyphCollider {};

// The glyph mesh itself; only a convex one may be a trigger.
class GlyphMeshCollider : public GlyphCollider {
public:
    bool Convex = false;
    std::shared_ptr<Engine::Mesh> SharedMesh;
};

} // namespace Halvane::Extrudo
