#pragma once
// The running water drops of the raindrop effect: drops born at a steady rate over the emitter's
// box, each with its own size, lifetime and speed drawn from a seeded generator, pushed sideways
// and radially, stirred by noise, shrinking by a size curve, leaving a trail of where they ran.
// The state advances in whole steps of 1/60 s and is shown extrapolated to the exact time, so a
// time reached by playing or by restarting gives the same drops.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace Quorvel::Mesh {

struct RaindropSettings {
    glm::vec2 startSize{0.5f, 1.0f};     // along x, random between the two
    glm::vec2 startLifetime{2.0f, 4.0f}; // seconds
    glm::vec2 startSpeed{-0.5f, -2.0f};  // along +y (negative runs down)
    float simulationSpeed = 1.0f;
    float velocityX = 0.0f; // velocity over lifetime along x: random between 0 and this
    float radial = 0.0f;
    float rate = 10.0f; // drops per second
    float noise = 0.0f;
    float sizeKey1 = 0.1f; // the size curve's second key (the first is 1 at birth)
    glm::vec3 shapePosition{0.0f};
    glm::vec2 shapeSize{10.0f, 10.0f}; // the emitter box, centred on the shape position
};

class RaindropSystem {
public:
    struct Drop {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float size = 1.0f;
        float age = 0.0f;
        float lifetime = 1.0f;
        float sideways = 0.0f;
        float noiseSeed = 0.0f;
        std::vector<glm::vec3> trail; // oldest first
    };

    static constexpr float kStep = 1.0f / 60.0f;
    static constexpr int kTrailPoints = 24;

    void SetSeed(std::uint32_t seed) { seed_ = seed; }
    std::uint32_t Seed() const { return seed_; }
    RaindropSettings settings;

    // Back to no drops at time 0 (the seed restarts its sequence).
    void Restart();
    // Advances by `seconds` of layer time (times the simulation speed).
    void Simulate(float seconds);
    float Time() const { return time_; }
    int Restarts() const { return restarts_; }

    // The live drops, as of the last whole step.
    const std::vector<Drop>& Drops() const { return drops_; }
    // A drop's place at the exact time (the last step plus the remainder).
    glm::vec3 ShownPosition(const Drop& d) const { return d.position + d.velocity * remainder_; }
    // The size curve: 1 at birth, `sizeKey1` at the end of life, linear between.
    float SizeAt(float ageFraction) const;

private:
    void Step();
    float Random01();
    std::uint32_t seed_ = 0;
    std::uint64_t state_ = 0;
    std::vector<Drop> drops_;
    double time_ = 0.0;   // simulated seconds shown
    long long steps_ = 0; // whole steps simulated
    float remainder_ = 0.0f;
    double emitted_ = 0.0; // drops owed by the emission rate
    int restarts_ = 0;
};

} // namespace Quorvel::Mesh
