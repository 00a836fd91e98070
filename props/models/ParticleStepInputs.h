#pragma once
// What one step of the particle simulation reads of its prop: every setting evaluated at the
// layer time the step ends at, as the kernel's inputs. A step's inputs are a function of the prop
// and that time, so they can be compared with the ones a kept state was simulated with.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace Engine {
class Material;
}
namespace Quorvel::Data {
class DataParticulate;
}

namespace Quorvel::Models {

struct ParticleStepInputs {
    int emitterType = 0; // 0 cube, 1 path, 2 alpha, 3 luminosity
    glm::vec4 emitterPos{0.0f}, emitterSize{0.0f};
    int pathSegments = 0;
    std::vector<glm::vec4> pathP0s, pathP1s; // 100 entries each
    float randomPosition = 0;
    float threshold = 0; // of the alpha and luminosity emitters' mask
    glm::vec4 lifeParams{0.0f}, direction{0.0f}, speedParams{0.0f}, spinParams{0.0f}, noiseParams{0.0f};
    glm::vec3 acceleration{0.0f};
    float drag = 0;
    glm::vec3 drift{0.0f}; // the turbulence field's motion per second of simulation
    float throttle = 0;    // the emit rate x 0.01
    float rate = 0;        // births per second: the emit rate itself
    float freeze = 0;      // the time freeze, 0 .. 1
    float life = 0.01f;    // seconds, at least 0.01
    bool burst = false;

    // The inputs at layer time `t` of a layer whose target is `width` x `height`.
    static ParticleStepInputs At(const Data::DataParticulate& prop, float t, float width, float height);

    // Births of a burst on start in a pool of `pool` slots.
    int BurstCount(int pool) const;
    // Sets the kernel inputs that do not depend on the step's length or the running totals.
    void Apply(Engine::Material& kernel) const;
    std::uint64_t Fingerprint() const;
};

} // namespace Quorvel::Models
