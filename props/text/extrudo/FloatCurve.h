#pragma once
// A keyframed float curve: keys of time, value and in/out tangents, evaluated by cubic Hermite
// segments; before the first and after the last key the end values hold.
#include <vector>

namespace Halvane::Extrudo {

struct CurveKey {
    float Time = 0;
    float Value = 0;
    float InTangent = 0;
    float OutTangent = 0;
};

class FloatCurve {
public:
    FloatCurve() = default;
    explicit FloatCurve(std::vector<CurveKey> keys);
    // The flat zero: keys (0, 0) and (1, 0) with zero tangents.
    static FloatCurve FlatZero();

    float Evaluate(float time) const;
    // Inserts in time order; -1 (and nothing added) when a key already sits at that time.
    int AddKey(float time, float value);
    int AddKey(const CurveKey& key);
    const std::vector<CurveKey>& Keys() const { return keys_; }
    int Length() const { return static_cast<int>(keys_.size()); }

    bool operator==(const FloatCurve& o) const;

private:
    std::vector<CurveKey> keys_;
};

} // namespace Halvane::Extrudo
