#pragma once
// A recorded motion of one body: poses at increasing times, sampled by interpolation. Before the
// first key it holds the first pose and past the last it holds the last, so a replay beyond the
// recorded steps stays where the simulation ended.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace Engine::Physics {

struct PoseKey {
    float t = 0.0f;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class PoseTrack {
public:
    // Keys must come in increasing time; a key at or before the last one replaces nothing and
    // is refused (returns false).
    bool Add(float t, const glm::vec3& position, const glm::quat& rotation);
    void Clear() { keys_.clear(); }

    bool Empty() const { return keys_.empty(); }
    size_t Size() const { return keys_.size(); }
    const std::vector<PoseKey>& Keys() const { return keys_; }
    float Duration() const { return keys_.empty() ? 0.0f : keys_.back().t; }

    // Linear position and normalised-lerp rotation between the keys around `t`.
    PoseKey Sample(float t) const;

    bool operator==(const PoseTrack& o) const;

private:
    std::vector<PoseKey> keys_;
};

} // namespace Engine::Physics
