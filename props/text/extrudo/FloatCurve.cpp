/*
 * Evaluates a curve from keys kept sorted by time, an order that the binary searches in Evaluate
 * and AddKey rely on. The constructor sorts what it is given, and AddKey inserts in place.
 */
#include "props/text/extrudo/FloatCurve.h"

#include <algorithm>
#include <cmath>

namespace Halvane::Extrudo {

FloatCurve::FloatCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    // Stable, so keys with equal times keep their given order; unlike AddKey, the constructor
    // accepts such duplicates.
    std::stable_sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.Time < b.Time; });
}

FloatCurve FloatCurve::FlatZero() { return FloatCurve({{0, 0, 0, 0}, {1, 0, 0, 0}}); }

float FloatCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    // The negated comparison also sends a NaN time to the first value.
    if (keys_.size() == 1 || !(time > keys_.front().Time)) return keys_.front().Value;
    if (time >= keys_.back().Time) return keys_.back().Value;
    // Time now lies strictly between the first and last key, so both next and its predecessor
    // exist.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                       [](float t, const CurveKey& k) { return t < k.Time; });
    const CurveKey& a = *(next - 1);
    const CurveKey& b = *next;
    const float dt = b.Time - a.Time;
    if (!(dt > 0)) return b.Value;
    if (!std::isfinite(a.OutTangent) || !std::isfinite(b.InTangent)) return a.Value; // stepped segment
    // Tangents are slopes per unit of time, so they are scaled by dt to fit t. Keys (0, 0) and (2,
    // 10) with flat tangents give 5 at time 1, but 1.5625 at time 0.5.
    const float t = (time - a.Time) / dt;
    const float t2 = t * t, t3 = t2 * t;
    const float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    return h00 * a.Value + h10 * dt * a.OutTangent + h01 * b.Value + h11 * dt * b.InTangent;
}

int FloatCurve::AddKey(float time, float value) { return AddKey(CurveKey{time, value, 0, 0}); }

int FloatCurve::AddKey(const CurveKey& key) {
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), key.Time,
                                     [](const CurveKey& k, float t) { return k.Time < t; });
    if (at != keys_.end() && at->Time == key.Time) return -1;
    const auto index = at - keys_.begin();
    keys_.insert(at, key);
    return static_cast<int>(index);
}

bool FloatCurve::operator==(const FloatCurve& o) const {
    if (keys_.size() != o.keys_.size()) return false;
    for (size_t i = 0; i < keys_.size(); ++i) {
        const CurveKey &a = keys_[i], &b = o.keys_[i];
        // Exact comparison, tangents included; a NaN makes curves unequal.
        if (a.Time != b.Time || a.Value != b.Value || a.InTangent != b.InTangent || a.OutTangent != b.OutTangent)
            return false;
    }
    return true;
}

} // namespace Halvane::Extrudo
