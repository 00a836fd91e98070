#pragma once
// Load-time limits of stored parameter values: a file can hold anything, so every number read
// is made finite and a clamped parameter is held to its range before anything evaluates it.
#include <functional>

namespace Quorvel::Data {

class BaseParam;
class NData;

class ParamLimits {
public:
    // The largest magnitude a stored number may have; beyond it values are cut to it.
    static constexpr float kMaxMagnitude = 1.0e9f;

    // Holds one parameter (with its list entries, components, nested influences and keys).
    static void Hold(BaseParam& param);
    // Holds every parameter of a prop; where `defined` (a freshly built prop of the same class)
    // clamps the parameter at the same path, the stored range is held within the class's.
    // Answers how many stored values had to change.
    static int Hold(NData& prop, const NData* defined = nullptr);
    // Calls `fn` on a parameter and on every parameter it holds.
    static void ForEach(BaseParam& param, const std::function<void(BaseParam&)>& fn);
    // A finite number within kMaxMagnitude, `fallback` when not finite.
    static float Finite(float v, float fallback);
};

} // namespace Quorvel::Data
