/*
 * Simulates seeded raindrops in fixed steps. Simulate turns elapsed time into a count of whole
 * steps, and Step gives birth to the drops owed, moves the live ones and removes the expired.
 * Randomness comes from Random01, whose state Restart resets to the seed, so the same seed,
 * settings and step count replay the same drops.
 */
#include "props/mesh/RaindropSystem.h"

#include "core/Util.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Mesh {

float RaindropSystem::Random01() {
    // SplitMix64: a fixed sequence per seed, independent of everything else that draws numbers.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result can reach 0 but stays below 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void RaindropSystem::Restart() {
    drops_.clear();
    state_ = seed_;
    time_ = 0.0;
    steps_ = 0;
    remainder_ = 0.0f;
    emitted_ = 0.0;
    ++restarts_;
}

float RaindropSystem::SizeAt(float ageFraction) const {
    const float f = std::clamp(ageFraction, 0.0f, 1.0f);
    return 1.0f + (settings.sizeKey1 - 1.0f) * f;
}

void RaindropSystem::Simulate(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0.0f)) return;
    time_ += static_cast<double>(seconds) * std::max(settings.simulationSpeed, 0.0f);
    // The small bias absorbs rounding: 0.05 s divided by the float step comes out just under 3 and
    // must still count as 3 steps.
    const auto target = static_cast<long long>(std::floor(time_ / kStep + 1e-6));
    while (steps_ < target) Step();
    remainder_ = static_cast<float>(time_ - static_cast<double>(steps_) * kStep);
}

void RaindropSystem::Step() {
    const RaindropSettings& s = settings;
    auto lerp = [](glm::vec2 r, float u) { return r.x + (r.y - r.x) * u; };
    emitted_ += std::max(s.rate, 0.0f) * kStep;
    // The fraction left over carries to the next step: at 10 drops per second each step adds about
    // 0.167, so a drop is born roughly every sixth step.
    while (emitted_ >= 1.0) {
        emitted_ -= 1.0;
        Drop d;
        // The order of the draws is part of the result; adding or moving one changes every later
        // drop of the same seed.
        const float x = Random01(), y = Random01();
        d.position = s.shapePosition + glm::vec3((x - 0.5f) * s.shapeSize.x, (y - 0.5f) * s.shapeSize.y, 0.0f);
        d.size = lerp(s.startSize, Random01());
        // A lifetime of at least one step keeps age divided by lifetime finite.
        d.lifetime = std::max(lerp(s.startLifetime, Random01()), kStep);
        d.velocity = glm::vec3(0.0f, lerp(s.startSpeed, Random01()), 0.0f);
        d.sideways = s.velocityX * Random01();
        d.noiseSeed = Random01() * 100.0f;
        d.trail.push_back(d.position);
        drops_.push_back(std::move(d));
    }
    const float t = static_cast<float>(steps_) * kStep;
    for (auto& d : drops_) {
        const glm::vec3 fromCentre = d.position - s.shapePosition;
        const float len = glm::length(glm::vec2(fromCentre));
        const glm::vec3 radial = len > 1e-5f ? glm::vec3(glm::vec2(fromCentre) / len, 0.0f) * s.radial
                                             : glm::vec3(0.0f);
        const glm::vec3 wobble = s.noise * glm::vec3(Util::PerlinNoise(d.noiseSeed, t * 2.0f) - 0.5f,
                                                     Util::PerlinNoise(t * 2.0f, d.noiseSeed) - 0.5f, 0.0f);
        const glm::vec3 v = d.velocity + glm::vec3(d.sideways, 0.0f, 0.0f) + radial + wobble;
        d.position += v * kStep;
        d.age += kStep;
        d.trail.push_back(d.position);
        if (static_cast<int>(d.trail.size()) > kTrailPoints) d.trail.erase(d.trail.begin());
    }
    drops_.erase(std::remove_if(drops_.begin(), drops_.end(), [](const Drop& d) { return d.age >= d.lifetime; }),
                 drops_.end());
    ++steps_;
}

} // namespace Quorvel::Mesh
