#pragma once
// Rigid bodies for the simulations that record motion (shatter, fracture, breaking glass,
// extruded letters). Each recording owns a private world, so one prop's bodies never touch
// another's and a rebuild gives the same poses whatever else the project holds. Stepping is
// explicit and single-threaded: the same bodies added in the same order give identical poses.
//
// Bodies are posed by their object origin, not their centre of mass: a piece keeps the frame
// of the mesh it was cut from. Lengths are simulated scaled up (see `UnitScale`) because the
// pieces are far smaller than the collision margins rigid-body engines are tuned for.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <vector>

namespace Engine::Physics {

struct BodyDesc {
    // A convex hull of these points (object space), or a box when `hull` is empty.
    std::vector<glm::vec3> hull;
    glm::vec3 boxHalfExtents{0.5f};
    float mass = 1.0f; // 0 makes a static body
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool collide = true;    // false: the body passes through every other
    bool useGravity = true; // false: the world's gravity does not act on it
    bool kinematic = false; // moved only by SetPose
    bool trigger = false;   // reports overlaps, has no contact response
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float friction = 0.5f;
    float restitution = 0.0f;
};

class PhysicsWorld {
public:
    // Lengths are multiplied by `UnitScale` inside the world (forces too, torques by its square).
    static constexpr float UnitScale = 100.0f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void SetGravity(const glm::vec3& g);
    glm::vec3 Gravity() const;

    // Returns the body's index; indices follow insertion order and never change.
    int AddBody(const BodyDesc& desc);
    int BodyCount() const;

    // Advances exactly one internal step of `dt` seconds (no sub-stepping, no interpolation).
    void Step(float dt = 1.0f / 60.0f);

    glm::vec3 Position(int body) const;
    glm::quat Rotation(int body) const;
    void SetPose(int body, const glm::vec3& position, const glm::quat& rotation);
    void ClearVelocity(int body);
    glm::vec3 LinearVelocity(int body) const;
    void SetKinematic(int body, bool kinematic);
    void SetUseGravity(int body, bool useGravity);
    void SetCollide(int body, bool collide);

    // Act for the next step only.
    void ApplyForce(int body, const glm::vec3& force);
    void ApplyTorque(int body, const glm::vec3& torque);
    // The usual explosion: magnitude `force` x (1 - d / radius) inside `radius`, pushing from
    // `centre` towards the body's closest point and applied there (so it also turns the body).
    // Returns whether the body was within reach.
    bool AddExplosionForce(int body, float force, const glm::vec3& centre, float radius);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Engine::Physics
