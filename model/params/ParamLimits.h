#pragma once
// Load-time limits of stored parameter values: a file can hold anything, so every number read
// is made finite and a clamped parameter is held to its range before anything evaluates it.
#include <functional>
#include <string>
#include <unordered_map>

namespace Quorvel::Data {

class BaseParam;
class NData;

class ParamLimits {
public:
    // The largest magnitude a stored number may have; beyond it values are cut to it.
    static constexpr float kMaxMagnitude = 1.0e9f;

    // Holds one parameter (with its list entries, components, nested influences and keys).
    static void Hold(BaseParam& param);
    // The parameters of a freshly built prop by their path from its top level ("_physics/_detail"):
    // the ranges its class defines. Made once per class and kept with the prop it points into
    // (making it makes the prop's unmade default influences).
    class Ranges {
    public:
        explicit Ranges(const NData& defined);
        const BaseParam* Find(const std::string& path) const;

    private:
        std::unordered_map<std::string, const BaseParam*> byPath_;
    };
    // Holds every parameter of a prop; where the class's `ranges` clamp the parameter at the same
    // path, the stored range is held within the class's. Answers how many stored values had to
    // change.
    static int Hold(NData& prop, const Ranges* ranges = nullptr);
    // Calls `fn` on a parameter and on every parameter it holds.
    static void ForEach(BaseParam& param, const std::function<void(BaseParam&)>& fn);
    // A finite number within kMaxMagnitude, `fallback` when not finite.
    static float Finite(float v, float fallback);
};

} // namespace Quorvel::Data
