/*
 * Records poses in strictly rising time and blends the two neighbouring keys when sampled. Sample
 * relies on the order Add enforces, both for its binary search and for its division.
 */
#include "engine/physics/PoseTrack.h"

#include <algorithm>

namespace Engine::Physics {

bool PoseTrack::Add(float t, const glm::vec3& position, const glm::quat& rotation) {
    if (!keys_.empty() && !(t > keys_.back().t)) return false;
    keys_.push_back({t, position, rotation});
    return true;
}

PoseKey PoseTrack::Sample(float t) const {
    if (keys_.empty()) return {t};
    // Written negated so that a NaN time also ends here, with the first pose, and never reaches
    // the search.
    if (!(t > keys_.front().t)) return {t, keys_.front().position, keys_.front().rotation};
    if (t >= keys_.back().t) return {t, keys_.back().position, keys_.back().rotation};
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                       [](float v, const PoseKey& k) { return v < k.t; });
    // The returns above leave t strictly inside the track, so `next` is neither begin nor end.
    // With keys at 1 and 3, t = 1.5 gives u = 0.25.
    const PoseKey& b = *next;
    const PoseKey& a = *(next - 1);
    const float u = (t - a.t) / (b.t - a.t);
    glm::quat qb = b.rotation;
    if (glm::dot(a.rotation, qb) < 0.0f) qb = -qb; // the short way round
    const glm::quat q = glm::normalize(a.rotation * (1.0f - u) + qb * u);
    return {t, glm::mix(a.position, b.position, u), q};
}

bool PoseTrack::operator==(const PoseTrack& o) const {
    if (keys_.size() != o.keys_.size()) return false;
    for (size_t i = 0; i < keys_.size(); ++i) {
        const PoseKey &a = keys_[i], &b = o.keys_[i];
        if (a.t != b.t || a.position != b.position || a.rotation != b.rotation) return false;
    }
    return true;
}

} // namespace Engine::Physics
