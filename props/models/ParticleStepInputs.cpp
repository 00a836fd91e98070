/*
 * Evaluates a particle prop at one moment and packs the results for the simulation kernel. At sets
 * the layer's clock, reads and clamps the settings, and has PathInputs place the emitter path. The
 * finished struct no longer needs the prop: Apply hands part of it to the kernel, BurstCount
 * derives the births of a burst, and Fingerprint hashes it for comparison.
 */
#include "props/models/ParticleStepInputs.h"

#include "engine/gpu/Material.h"
#include "model/nodes/Node.h"
#include "model/params/PFloat.h"
#include "model/params/PPath.h"
#include "model/params/ParamRead.h"
#include "props/models/DataParticulate.h"
#include "props/models/PathUpload.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quorvel::Models {

namespace {
constexpr float kMinLife = 0.01f, kMaxLifeRandomness = 0.99f;
constexpr float kHalfDegree = 0.008726646f; // pi / 360: half an angle, in radians

// Sets the layer's current time for the getters (which read at it) and puts it back after.
class AtLayerTime {
public:
    AtLayerTime(Logic::Node* layer, float t) : layer_(layer) {
        if (!layer_) return;
        kept_ = layer_->CCurTime;
        layer_->CCurTime = t;
    }
    // Restoring in the destructor covers each way out of the scope. Copying is deleted below
    // because a second copy would write the old time back again.
    ~AtLayerTime() {
        if (layer_) layer_->CCurTime = kept_;
    }
    AtLayerTime(const AtLayerTime&) = delete;
    AtLayerTime& operator=(const AtLayerTime&) = delete;

private:
    Logic::Node* layer_;
    float kept_ = 0;
};

glm::vec2 Turned(glm::vec2 p, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// The emitter path's segments in the layer's plane: the path's points from its origin, turned
// and scaled, at the path's centre.
void PathInputs(const Data::DataParticulate& d, float t, float aspect, ParticleStepInputs& in) {
    auto path = d.Get<Data::PPath>("_emitter/_shape_path");
    if (!path) path = d.Get<Data::PPath>("_emitter/_path");
    // Both arrays get their full length before the early return, so Apply has complete arrays to
    // pass on even without a path.
    in.pathP0s.assign(PathSegments::kEntries, glm::vec4(0.0f));
    in.pathP1s.assign(PathSegments::kEntries, glm::vec4(0.0f));
    if (!path) return;
    const PathSegments seg = PathUpload::Segments(*path, t);
    const glm::vec2 c = path->Center() ? path->Center()->EvalVec2(t) : glm::vec2(0.5f);
    // The centre is stored from 0 to 1 with 0.5 in the middle. Multiplying y by the aspect puts
    // both axes in units of the layer's width.
    const glm::vec2 centre(c.x - 0.5f, (c.y - 0.5f) * aspect);
    const float r = glm::radians(path->Rotation() ? path->Rotation()->Eval(t) : 0.0f);
    const float s = path->Scale() ? path->Scale()->Eval(t) : 1.0f;
    const auto place = [&](glm::vec2 p) { return centre + s * Turned(p, r); };
    in.pathSegments = std::max(seg.count, 0);
    for (int i = 0; i < in.pathSegments; ++i) {
        const auto k = static_cast<size_t>(i);
        // In each entry xy is the anchor and zw its control point.
        const glm::vec4 a = seg.p0s[k], b = seg.p1s[k];
        // The controls are stored as offsets added to their anchors; keep that under the turn.
        const glm::vec2 A = place({a.x, a.y}), B = place({b.x, b.y});
        const glm::vec2 ca = A + s * Turned(glm::vec2(a.z, a.w) - glm::vec2(a.x, a.y), r);
        const glm::vec2 cb = B + s * Turned(glm::vec2(b.z, b.w) - glm::vec2(b.x, b.y), r);
        in.pathP0s[k] = glm::vec4(A, ca);
        in.pathP1s[k] = glm::vec4(B, cb);
    }
}

// FNV-1a over the raw bytes of the value. T must be trivially copyable and free of padding, or
// equal values could hash differently.
template <class T>
void Mix(std::uint64_t& h, const T& v) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
}
} // namespace

ParticleStepInputs ParticleStepInputs::At(const Data::DataParticulate& d, float t, float width, float height) {
    ParticleStepInputs in;
    // This has to be a named object that lives until the return: the getters below read at the
    // layer's current time, and a temporary would put the old time back at once.
    AtLayerTime at(d.Layer(), t);
    const float aspect = width > 0.0f ? height / width : 1.0f;
    in.emitterType = std::clamp(d.EmitterType(), 0, 3);
    in.emitterPos = glm::vec4(d.EmitterCenter(), 0.0f);
    in.emitterSize = glm::vec4(d.EmitterSize(), 0.0f);
    PathInputs(d, t, aspect, in);
    in.randomPosition = d.RandomPosition();
    // For the cube and path emitters the threshold stays 0, so changing that setting does not
    // alter their fingerprint.
    if (in.emitterType >= 2) in.threshold = d.EmitterThreshold();
    // A life below 0.01 s counts as 0.01 s, a randomness above 0.99 as 0.99: no particle is born dead.
    in.life = std::max(d.Life(), kMinLife);
    const float k = 1.0f / in.life;
    // Holds the reciprocals of the shortest life and of the full life. A life of 2 s with
    // randomness 0.5 gives 1 / 1 s = 1 and 1 / 2 s = 0.5.
    in.lifeParams = {k / std::max(1.0f - std::clamp(d.LifeRandomness(), 0.0f, kMaxLifeRandomness), 0.01f), k, 0, 0};
    const glm::vec3 v = d.InitialVelocity() * aspect;
    // A velocity this close to zero has no usable direction and would divide by almost nothing, so
    // it becomes +z with no spread, and the speed stays 0.
    if (glm::dot(v, v) < 1e-10f) {
        in.direction = {0, 0, 1, 0};
    } else {
        const float speed = glm::length(v);
        in.direction = glm::vec4(v / speed, d.DirectionSpread());
        in.speedParams = {speed, d.SpeedRandomness(), 0, 0};
    }
    in.acceleration = d.Acceleration();
    in.drag = d.Drag();
    in.spinParams = {d.Spin() * kHalfDegree, d.SpeedToSpin() * kHalfDegree, d.SpinRandomness(), 0};
    in.noiseParams = {d.NoiseFrequency(), d.NoiseAmplitude(), 0, 0};
    const glm::vec3 a = d.Acceleration();
    // The noise drifts along the acceleration, or along +y when there is hardly any, since
    // normalizing a zero vector does not give a direction.
    const glm::vec3 dir = glm::dot(a, a) < 1e-10f ? glm::vec3(0, 1, 0) : glm::normalize(a);
    in.drift = dir * d.NoiseMotion();
    in.throttle = std::max(d.Throttle(), 0.0f);
    in.rate = std::max(Data::FloatOf(d, "_emitter/_emit_rate"), 0.0f);
    in.freeze = std::clamp(d.TimeFreeze(), 0.0f, 1.0f);
    in.burst = d.Burst();
    return in;
}

int ParticleStepInputs::BurstCount(int pool) const {
    if (!burst) return 0;
    // A burst is the number of births in one lifetime, capped at the pool. The slack saves
    // products that land just under a whole number: rate 10 and life 0.7f give 6.9999999, which
    // counts as 7.
    return static_cast<int>(std::min(static_cast<double>(pool), std::floor(static_cast<double>(rate) * life + 1e-6)));
}

// Threshold, acceleration, drag, drift, throttle, rate, freeze, life and burst are not set here;
// whoever runs the kernel takes them from the struct.
void ParticleStepInputs::Apply(Engine::Material& kernel) const {
    kernel.SetInt("_emitter_type", emitterType);
    kernel.SetVector("_EmitterPos", emitterPos);
    kernel.SetVector("_EmitterSize", emitterSize);
    kernel.SetInt("_path_seg_count", pathSegments);
    kernel.SetVectorArray("_path_p0s", pathP0s);
    kernel.SetVectorArray("_path_p1s", pathP1s);
    kernel.SetFloat("_random_position", randomPosition);
    kernel.SetVector("_LifeParams", lifeParams);
    kernel.SetVector("_Direction", direction);
    kernel.SetVector("_SpeedParams", speedParams);
    kernel.SetVector("_SpinParams", spinParams);
    kernel.SetVector("_NoiseParams", noiseParams);
}

// A new field that affects the simulation must be mixed in here, or a state kept from before it
// changed would still seem to match. Only the path segments in use are hashed, after their count.
std::uint64_t ParticleStepInputs::Fingerprint() const {
    std::uint64_t h = 14695981039346656037ull;
    Mix(h, emitterType);
    Mix(h, emitterPos);
    Mix(h, emitterSize);
    Mix(h, pathSegments);
    for (int i = 0; i < pathSegments; ++i) {
        Mix(h, pathP0s[static_cast<size_t>(i)]);
        Mix(h, pathP1s[static_cast<size_t>(i)]);
    }
    for (float f : {randomPosition, threshold, drag, throttle, rate, freeze, life}) Mix(h, f);
    for (const glm::vec4& q : {lifeParams, direction, speedParams, spinParams, noiseParams}) Mix(h, q);
    Mix(h, acceleration);
    Mix(h, drift);
    Mix(h, burst);
    return h;
}

} // namespace Quorvel::Models
