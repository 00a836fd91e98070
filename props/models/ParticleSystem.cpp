/*
 * Simulates particles on the CPU in fixed steps, so the result depends on the number of steps and
 * not on how the frames fall. Simulate and SimulateTo turn a time into a target step and call Step
 * until it is reached; Step calls Emit for births, then moves, ages and removes particles. To go
 * back in time, SimulateTo restores a checkpoint and replays from there. That works because each
 * random draw comes from one generator that is saved with the particles. BuildQuads and SheetFrame
 * serve drawing and change no simulation state.
 */
#include "props/models/ParticleSystem.h"

#include "engine/mesh/Mesh.h"
#include "model/params/expr/OpenSimplexNoise.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvel::Models {

namespace {
constexpr size_t kMaxCheckpoints = 32;

// Time of step n, and the number of whole steps up to t (a hair of slack for sums of frame
// times that land just below a step).
double StepTime(long n) { return static_cast<double>(n) * ParticleSystem::kStep; }
long StepsTo(double t) { return static_cast<long>(std::floor(t / ParticleSystem::kStep + 1e-6)); }
} // namespace

// A number is drawn even when min equals max, so turning a range into a constant does not shift
// the draws that follow.
float ParticleSystem::Draw(const Range& r) {
    const float u = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_);
    return r.min + (r.max - r.min) * u;
}

void ParticleSystem::Restart() {
    particles_.clear();
    rng_.seed(RandomSeed);
    seededWith_ = RandomSeed;
    emitCarry_ = 0;
    steps_ = 0;
    time_ = 0;
    checkpoints_.clear();
    checkpointEvery_ = 60;
    started_ = true;
    if (Settings.prewarm && Settings.looping) {
        const long n = StepsTo(Settings.duration);
        for (long i = 0; i < n; ++i) Step();
        // The warmed-up particles, generator and carry are kept, but the count goes back to 0, so
        // step 0 starts with a full cycle already simulated.
        steps_ = 0;
    }
    // This checkpoint at step 0 gives every later rewind something to start from; thinning keeps
    // it, since it has index 0.
    KeepCheckpoint();
}

void ParticleSystem::Simulate(float dt, bool restart) {
    if (restart || !started_ || seededWith_ != RandomSeed) Restart();
    // The unrounded time is accumulated, so frames shorter than a step still add up to one. The
    // speed applies only here; SimulateTo takes its time unscaled.
    SimulateTo(time_ + static_cast<double>(dt) * Settings.simulationSpeed);
}

void ParticleSystem::SimulateTo(double time) {
    if (!started_ || seededWith_ != RandomSeed) Restart();
    const long target = StepsTo(std::max(time, 0.0));
    if (target < steps_) {
        // Resume from the last checkpoint at or before the target.
        const State* from = nullptr;
        // Checkpoints are in ascending order, so the last match is the nearest. With one every 60
        // steps, going back from step 200 to 130 restores step 120 and replays 10.
        for (const auto& c : checkpoints_)
            if (c.steps <= target) from = &c;
        if (!from) {
            Restart();
        } else {
            // The generator and the carry must come back with the particles, or the replay would
            // give different births. It repeats the first run only while Settings and StepHook are
            // unchanged.
            particles_ = from->particles;
            rng_ = from->rng;
            emitCarry_ = from->emitCarry;
            steps_ = from->steps;
        }
    }
    while (steps_ < target) {
        Step();
        if (steps_ % checkpointEvery_ == 0) KeepCheckpoint();
    }
    time_ = time;
}

void ParticleSystem::KeepCheckpoint() {
    // During a replay the later checkpoints still exist; this test keeps the list ascending and
    // free of duplicates.
    if (!checkpoints_.empty() && checkpoints_.back().steps >= steps_) return;
    if (checkpoints_.size() >= kMaxCheckpoints) {
        // Keep every other one and space the next ones twice as far apart.
        std::vector<State> kept;
        // The first thinning comes at step 1920: of steps 0, 60 .. 1860, the multiples of 120
        // remain, and 120 becomes the new spacing.
        for (size_t i = 0; i < checkpoints_.size(); i += 2) kept.push_back(std::move(checkpoints_[i]));
        checkpoints_ = std::move(kept);
        checkpointEvery_ *= 2;
        if (steps_ % checkpointEvery_ != 0) return;
    }
    checkpoints_.push_back({particles_, rng_, emitCarry_, steps_});
}

// The order of the draws in here is part of the result: adding, removing or moving one changes the
// particles that follow for the same seed.
void ParticleSystem::Emit(int count) {
    const auto& s = Settings;
    if (s.shape == ParticleSettings::Shape::Cloud && s.emitPoints.empty()) return; // nowhere to be born
    // Births beyond maxParticles are dropped, not postponed, because Step has already taken them
    // off the carry.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < s.maxParticles; ++i) {
        Particle p;
        glm::vec3 dir(0, 0, 1);
        if (s.shape == ParticleSettings::Shape::Sphere) {
            // A uniform z with a uniform angle spreads points evenly over the sphere, without
            // crowding at the poles; z = 0.6 gives a circle of radius 0.8.
            const float z = Draw({-1, 1}), a = Draw({0, 6.2831853f});
            const float r = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = {r * std::cos(a), r * std::sin(a), z};
            p.position = dir * s.radius;
        } else if (s.shape == ParticleSettings::Shape::Cloud) {
            const float u = Draw({0, 1});
            if (!s.emitPoints.empty())
                p.position = s.emitPoints[std::min(static_cast<size_t>(u * static_cast<float>(s.emitPoints.size())),
                                                   s.emitPoints.size() - 1)];
        } else if (s.shape == ParticleSettings::Shape::Points) {
            const float u = Draw({0, 1});
            const size_t n = s.emitPoints.size();
            if (n == 1) {
                p.position = s.emitPoints[0];
            } else if (n > 1) {
                // The points form a line, and each segment is equally likely whatever its length.
                // With 3 points, u = 0.75 gives f = 1.5, halfway between points 1 and 2.
                const float f = u * static_cast<float>(n - 1);
                const size_t k = std::min(static_cast<size_t>(f), n - 2);
                p.position = s.emitPoints[k] + (s.emitPoints[k + 1] - s.emitPoints[k]) * (f - static_cast<float>(k));
            }
        } else {
            p.position = s.boxCenter +
                         glm::vec3(Draw({-0.5f, 0.5f}), Draw({-0.5f, 0.5f}), Draw({-0.5f, 0.5f})) * s.boxSize;
        }
        if (s.randomizePosition > 0)
            p.position += glm::vec3(Draw({-1, 1}), Draw({-1, 1}), Draw({-1, 1})) * s.randomizePosition;
        // Taken after the random shift, so the origin is the actual birth place.
        p.origin = p.position;
        p.velocity = dir * Draw(s.startSpeed);
        if (s.startVelocity != glm::vec3(0.0f) || s.spread > 0) {
            // The start velocity turned about a random axis by up to spread x 180 degrees.
            glm::vec3 v = s.startVelocity;
            const float turn = Draw({0, std::clamp(s.spread, 0.0f, 1.0f) * 3.1415927f});
            const glm::vec3 axis(Draw({-1, 1}), Draw({-1, 1}), Draw({-1, 1}));
            if (glm::length(axis) > 1e-4f && glm::length(v) > 1e-6f) {
                const glm::vec3 k = glm::normalize(axis);
                // Rodrigues' rotation of v about the unit axis k: v = (0,1,0) turned 90 degrees
                // about z becomes (-1,0,0). An axis or velocity near zero skips it, and v stays as
                // it is.
                v = v * std::cos(turn) + glm::cross(k, v) * std::sin(turn) + k * glm::dot(k, v) * (1 - std::cos(turn));
            }
            p.velocity += v;
        }
        // The lower limit keeps the lifetime above zero, because LifetimeColor and SheetFrame
        // divide by it.
        p.startLifetime = p.remainingLifetime = std::max(Draw(s.startLifetime), 1e-4f);
        p.startSize = p.size = Draw(s.startSize);
        if (s.start3DRotation) p.rotation = {Draw(s.startRotation.x), Draw(s.startRotation.y), Draw(s.startRotation.z)};
        else p.rotation.z = Draw(s.startRotationZ);
        if (s.rotationOverLifetime)
            p.angularVelocity = {Draw(s.angularVelocity.x), Draw(s.angularVelocity.y), Draw(s.angularVelocity.z)};
        // Drawn for each colour kind, even Single, so changing the kind leaves the later draws
        // alone.
        const float pick = Draw({0, 1});
        switch (s.startColorKind) {
        case ParticleSettings::ColorKind::Single: p.startColor = s.startColorA; break;
        case ParticleSettings::ColorKind::TwoColors: p.startColor = pick < 0.5f ? s.startColorA : s.startColorB; break;
        case ParticleSettings::ColorKind::Gradient:
            p.startColor = s.startColorA + (s.startColorB - s.startColorA) * pick;
        }
        p.color = p.startColor;
        p.sheetStart = Draw(s.sheetStartFrame);
        p.randomSeed = static_cast<std::uint32_t>(rng_());
        particles_.push_back(p);
    }
}

glm::vec4 ParticleSystem::LifetimeColor(const Particle& p) const {
    if (!Settings.colorOverLifetime) return p.startColor;
    const float f = std::clamp(p.Age() / p.startLifetime, 0.0f, 1.0f);
    return p.startColor * (Settings.lifetimeColorA + (Settings.lifetimeColorB - Settings.lifetimeColorA) * f);
}

void ParticleSystem::Step() {
    const auto& s = Settings;
    const auto h = static_cast<float>(kStep);
    const double t0 = StepTime(steps_), t1 = StepTime(steps_ + 1);
    // Births: the rate's share of this step, and the bursts whose time falls in it.
    emitCarry_ += static_cast<double>(std::max(s.rateOverTime, 0.0f)) * kStep;
    // Whole births leave the carry and the fraction waits: at 0.4 births a step the carry runs
    // 0.4, 0.8, 1.2, so the third step emits one and keeps 0.2.
    const int born = static_cast<int>(std::floor(emitCarry_));
    emitCarry_ -= born;
    int burst = 0;
    const double period = s.looping && s.duration > 0 ? s.duration : 0.0;
    const double a = period > 0 ? std::fmod(t0, period) : t0;
    for (const auto& b : s.bursts)
        if (b.time >= a && b.time < a + kStep) burst += static_cast<int>(std::max(b.count, 0.0f));
    // A system that does not loop stops emitting after its duration, but the particles still alive
    // run on below.
    if (period == 0.0 && t0 > s.duration) {
        burst = 0;
    } else {
        Emit(born + burst);
    }

    // The noise seed is fixed and separate from RandomSeed, so reseeding changes the particles but
    // not the field they move through.
    static const Data::OpenSimplexNoise field(0);
    for (auto& p : particles_) {
        // Particles born in this step are already in the list, so they age and move by a whole
        // step too.
        p.remainingLifetime -= h;
        p.velocity += s.gravity * h;
        // Without the floor at 0, a drag x step above 1 would reverse the velocity.
        if (s.drag > 0) p.velocity *= std::max(0.0f, 1.0f - s.drag * h);
        glm::vec3 offset(0.0f);
        if (s.noise) {
            const double f = s.noiseFrequency, scroll = s.noiseScrollSpeed * t1;
            const glm::dvec3 q = glm::dvec3(p.position) * f + scroll;
            const glm::vec3 n(static_cast<float>(field.Eval(q.x, q.y, q.z)),
                              static_cast<float>(field.Eval(q.x + 31.7, q.y, q.z)),
                              static_cast<float>(field.Eval(q.x, q.y + 57.1, q.z)));
            // The particle's own seed picks a fixed place in the strength range, so its strength
            // stays the same from step to step without using another draw.
            const float strength = s.noiseStrength.min + (s.noiseStrength.max - s.noiseStrength.min) *
                                                             (static_cast<float>(p.randomSeed % 1000) / 999.0f);
            // Noise shifts the position directly and leaves the velocity alone, so its push does
            // not build up.
            offset = n * strength * s.noisePositionAmount.max * h;
            p.rotation += n * s.noiseRotationAmount.max * h;
            // Scaled from startSize rather than the current size, or the changes would multiply
            // step after step.
            p.size = p.startSize * (1.0f + n.x * s.noiseSizeAmount.max);
        }
        p.position += p.velocity * h + offset;
        p.rotation += p.angularVelocity * h;
        p.color = LifetimeColor(p);
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.remainingLifetime <= 0.0f; }),
                     particles_.end());
    ++steps_;
    // The hook runs after the dead are removed and the step is counted, so it sees only survivors,
    // at the time the step ends.
    if (StepHook)
        for (auto& p : particles_) StepHook(p, t1);
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out = particles_;
    return static_cast<int>(out.size());
}

// The list is cut to maxParticles from the front. Existing checkpoints are not touched, so
// rewinding to one brings back the particles it holds.
void ParticleSystem::SetParticles(const std::vector<Particle>& in) {
    particles_.assign(in.begin(),
                      in.begin() +
                          static_cast<long>(
                              std::min<size_t>(in.size(), static_cast<size_t>(std::max(Settings.maxParticles, 0)))));
}

int ParticleSystem::SheetFrame(const Particle& p) const {
    const int frames = std::max(Settings.tilesX, 1) * std::max(Settings.tilesY, 1);
    if (!Settings.textureSheet || frames <= 1) return 0;
    const float life = std::clamp(p.Age() / p.startLifetime, 0.0f, 1.0f);
    const float f = p.sheetStart + life * Settings.sheetCycles * static_cast<float>(frames);
    const int i = static_cast<int>(std::floor(f));
    // The second modulo wraps negative values too: with 4 frames, -2 becomes 2.
    return ((i % frames) + frames) % frames;
}

void ParticleSystem::BuildQuads(const std::vector<Particle>& ps, Engine::Mesh& mesh) {
    std::vector<glm::vec3> v, n;
    std::vector<glm::vec2> uv;
    std::vector<glm::vec4> c;
    std::vector<std::uint32_t> idx;
    v.reserve(ps.size() * 4);
    for (const auto& p : ps) {
        const float cs = std::cos(p.rotation.z), sn = std::sin(p.rotation.z);
        // The corners lie at -1 and +1 along these axes, so `size` is half the quad's side. Only
        // the z rotation is drawn.
        const glm::vec2 ax(cs * p.size, sn * p.size), ay(-sn * p.size, cs * p.size);
        const auto base = static_cast<std::uint32_t>(v.size());
        for (const glm::vec2 k : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)}) {
            v.push_back(p.position + glm::vec3(ax * k.x + ay * k.y, 0.0f));
            n.emplace_back(0, 0, -1);
            uv.emplace_back(k * 0.5f + 0.5f);
            c.push_back(p.color);
        }
        // Both triangles wind so that they face -z, in agreement with the normals.
        idx.insert(idx.end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
    }
    mesh.Clear();
    mesh.SetVertices(std::move(v));
    mesh.SetNormals(std::move(n));
    mesh.SetUVs(std::move(uv));
    mesh.SetColors(std::move(c));
    mesh.SetIndices(std::move(idx));
}

} // namespace Quorvel::Models
