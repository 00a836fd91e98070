#pragma once
// Our particle system: a main module (start lifetime, speed, size, 3D rotation and colour as
// random ranges, simulation speed, prewarm, looping duration, pool size), emission over time
// and bursts, an emitter shape, turbulence noise, rotation over lifetime, colour over lifetime
// and texture-sheet frames; the live particles can be read and written.
//
// Simulation runs in fixed internal steps of 1/60 s counted from the last restart, and every
// random draw comes from the system's own generator seeded by RandomSeed. So the state at a
// time depends only on the settings and the time: playing to a time and seeking to it give the
// same particles. Seeking backwards resumes from the nearest checkpoint kept on the way.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace Engine {
class Mesh;
}

namespace Quorvel::Models {

// A value drawn uniformly between min and max (equal for a constant).
struct Range {
    float min = 0, max = 0;
    Range() = default;
    Range(float v) : min(v), max(v) {} // NOLINT: a constant is a range
    Range(float a, float b) : min(a), max(b) {}
    bool IsConstant() const { return min == max; }
};

struct Range3 {
    Range x, y, z;
};

struct Particle {
    glm::vec3 position{0.0f}, velocity{0.0f};
    glm::vec3 origin{0.0f};          // where it was born
    glm::vec3 rotation{0.0f};        // radians about x, y, z
    glm::vec3 angularVelocity{0.0f}; // radians per second
    float startSize = 1, size = 1;
    float startLifetime = 1, remainingLifetime = 1;
    glm::vec4 startColor{1.0f}, color{1.0f};
    float sheetStart = 0; // the first texture-sheet frame (fraction of the frame count)
    std::uint32_t randomSeed = 0;
    float Age() const { return startLifetime - remainingLifetime; }
};

struct ParticleSettings {
    // Main.
    float duration = 5;
    bool looping = true;
    bool prewarm = false;
    float simulationSpeed = 1;
    int maxParticles = 1000;
    Range startLifetime{5}, startSpeed{1}, startSize{0.1f};
    bool start3DRotation = false;
    Range3 startRotation; // radians
    Range startRotationZ; // radians, when not 3D
    // The start colour: one colour, or a random choice between two.
    enum class ColorKind { Single, TwoColors, Gradient } startColorKind = ColorKind::Single;
    glm::vec4 startColorA{1.0f}, startColorB{1.0f};
    glm::vec3 gravity{0.0f};
    // Added to every new particle's velocity, its direction turned at random by up to
    // spread x 180 degrees; drag slows particles by that fraction a second.
    glm::vec3 startVelocity{0.0f};
    float spread = 0;
    float drag = 0;
    // Emission.
    float rateOverTime = 10;
    struct Burst {
        float time = 0;
        float count = 0;
    };
    std::vector<Burst> bursts;
    // Shape: a box, or a sphere shell of a radius; particles head outwards (box: along +z).
    // Points: along the polyline of emitPoints (a single point when it has one); Cloud: at one
    // of emitPoints picked at random.
    enum class Shape { Box, Sphere, Points, Cloud } shape = Shape::Sphere;
    glm::vec3 boxCenter{0.0f}, boxSize{1.0f};
    std::vector<glm::vec3> emitPoints;
    float radius = 1;
    float randomizePosition = 0;
    // Noise.
    bool noise = false;
    Range noiseStrength{1}, noisePositionAmount{1}, noiseRotationAmount{0}, noiseSizeAmount{0};
    float noiseFrequency = 0.5f, noiseScrollSpeed = 0;
    // Rotation over lifetime.
    bool rotationOverLifetime = false;
    Range3 angularVelocity; // radians per second
    // Colour over lifetime: a gradient from A to B multiplied into the start colour.
    bool colorOverLifetime = false;
    glm::vec4 lifetimeColorA{1.0f}, lifetimeColorB{1.0f, 1.0f, 1.0f, 0.0f};
    // Texture sheet: a grid of tilesX x tilesY frames.
    bool textureSheet = false;
    int tilesX = 1, tilesY = 1;
    Range sheetStartFrame{0};
    float sheetCycles = 0;
};

class ParticleSystem {
public:
    static constexpr double kStep = 1.0 / 60.0;

    ParticleSettings Settings;
    std::uint32_t RandomSeed = 5;
    // Called for every live particle after each internal step (a push of the caller's own);
    // gets the step's end time.
    std::function<void(Particle&, double time)> StepHook;

    // Back to time 0 without particles (prewarm: as if one duration had already run).
    void Restart();
    // Advances by dt seconds of layer time (times the simulation speed), restarting first when
    // asked.
    void Simulate(float dt, bool restart = false);
    // The state at `time` seconds after the restart: forwards from now, else from the nearest
    // checkpoint before it.
    void SimulateTo(double time);
    void Stop() { particles_.clear(); }

    double Time() const { return time_; }
    long Steps() const { return steps_; }
    const std::vector<Particle>& Particles() const { return particles_; }
    int GetParticles(std::vector<Particle>& out) const;
    // Replaces the live particles (at most the pool size).
    void SetParticles(const std::vector<Particle>& in);
    // Camera-facing quads of `particles` (four corners each in the xy plane, turned by z, with
    // their colours) into `mesh`.
    static void BuildQuads(const std::vector<Particle>& particles, Engine::Mesh& mesh);
    // The texture-sheet frame (0 .. tilesX x tilesY - 1) a particle shows now.
    int SheetFrame(const Particle& p) const;

private:
    struct State {
        std::vector<Particle> particles;
        std::mt19937 rng;
        double emitCarry = 0;
        long steps = 0;
    };
    void Step();
    void Emit(int count);
    float Draw(const Range& r);
    glm::vec4 LifetimeColor(const Particle& p) const;
    void KeepCheckpoint();

    std::vector<Particle> particles_;
    std::mt19937 rng_;
    double emitCarry_ = 0;
    long steps_ = 0;
    double time_ = 0;
    std::uint32_t seededWith_ = 0;
    bool started_ = false;
    long checkpointEvery_ = 60;
    std::vector<State> checkpoints_;
};

} // namespace Quorvel::Models
