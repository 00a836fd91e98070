// Host functions that read the running parameter over its layer's time: values, velocity and
// speed at other times, smoothing, wiggle, keys, loops of the keyed motion, posterizing and
// sibling layers. `t` arguments are trimmed times (seconds since the layer's visible start).
#include "engine/base/Numbers.h"
#include "engine/script/StandardIntrinsics.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/ParamServices.h"
#include "model/params/expr/ExpressionCall.h"
#include "model/params/expr/HostFunctions.h"
#include "model/params/expr/QVIntrinsics.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Data::Expr {

using MiniScript::Standard::Define;

namespace {

// One call runs to its end before the run's time limit is looked at again, so a huge count
// would stall every evaluation; these bounds lie far beyond any useful setting.
constexpr int kMaxSmoothSamples = 10000;
constexpr int kMaxWiggleOctaves = 32;

Value None() { return Value(); }

float Float(Call& c, const char* name) { return static_cast<float>(Number(c, name)); }
int Int(Call& c, const char* name) { return Engine::SaturateToInt<int>(Number(c, name)); }

GroupParam* AsGroup(AnimParam& ap) { return IsPlainNumber(ap) ? nullptr : dynamic_cast<GroupParam*>(&ap); }

// The components that carry numbers: a group's children, else the parameter itself.
std::vector<AnimParam*> Components(AnimParam& ap) {
    std::vector<AnimParam*> out;
    if (GroupParam* g = AsGroup(ap)) {
        for (auto& child : g->Params)
            if (child) out.push_back(child.get());
    } else {
        out.push_back(&ap);
    }
    return out;
}

// The number of a component at trimmed time x, without influences.
float NumberAt(AnimParam& component, float start, float x) { return component.Eval(x + start, false); }

// The key list that stands for the parameter: a group's first child's.
const std::vector<std::shared_ptr<PKeyFrame>>& Keys(AnimParam& ap) {
    if (GroupParam* g = AsGroup(ap))
        if (!g->Params.empty() && g->Params[0]) return g->Params[0]->KeyFrames;
    return ap.KeyFrames;
}

float KeyTime(const AnimParam& ap, const PKeyFrame& k) { return LayerDuration(ap) * k.x_ - LayerStart(ap); }

Value KeyMap(AnimParam& ap, size_t i) {
    const auto& keys = Keys(ap);
    Value map = Value::NewMap();
    map.MapSet(Value("time"), Value(static_cast<double>(KeyTime(ap, *keys[i]))));
    map.MapSet(Value("index"), Value(static_cast<double>(i)));
    if (GroupParam* g = AsGroup(ap)) {
        std::vector<float> ys;
        for (AnimParam* child : Components(*g)) {
            if (i >= child->KeyFrames.size()) Fail("the components of this vector have different key counts");
            ys.push_back(child->KeyFrames[i]->y_);
        }
        map.MapSet(Value("value"), List(ys));
    } else {
        map.MapSet(Value("value"), Value(static_cast<double>(keys[i]->y_)));
    }
    return map;
}

// A number for a single parameter, a list for a group, one entry per component.
template <class Fn>
Value PerComponent(AnimParam& ap, Fn fn) {
    if (!AsGroup(ap)) return Value(static_cast<double>(fn(ap, 0)));
    std::vector<float> out;
    int index = 0;
    for (AnimParam* child : Components(ap)) out.push_back(fn(*child, index++));
    return List(out);
}

void Loop(const char* name, bool forward, bool hasDuration) {
    const char* second = hasDuration ? "duration" : "numKeyframes";
    double secondDefault = hasDuration ? -1.0 : 0.0;
    Define(name, {{"type", Value("cycle")}, {second, Value(secondDefault)}}, [forward, hasDuration](Call& c) -> Result {
        AnimParam& ap = Param(c);
        const Value& typeArg = Arg(c, "type");
        bool hasType = !typeArg.IsNull();
        std::string type = hasType ? typeArg.ToString() : std::string();
        float d = -1;
        int k = 0;
        if (hasDuration) {
            d = Float(c, "duration");
        } else {
            k = Int(c, "numKeyframes");
            if (k < 0) Fail("numKeyframes must not be negative");
        }
        const float start = LayerStart(ap);
        const float T = TrimmedNow(ap);
        const auto& keys = Keys(ap);
        const int count = static_cast<int>(keys.size());
        if (count < 2) return QVIntrinsics::GetValue(ap, ap.ExpressionTime);
        auto tau = [&](int i) { return KeyTime(ap, *keys[static_cast<size_t>(i)]); };

        float b, L;
        if (forward) {
            int j = k == 0 ? count - 1 : std::min(k, count - 1);
            b = tau(0);
            L = d > 0 ? d : tau(j) - b;
        } else {
            int j = k == 0 ? 0 : std::max(count - 1 - k, 0);
            b = d > 0 ? tau(count - 1) - d : tau(j);
            L = tau(count - 1) - b;
        }

        float u;
        if (T <= L) {
            u = T;
        } else if (hasType && type == "cycle") {
            u = std::clamp(T - L * std::floor(T / L), 0.0f, L);
        } else if (hasType && type == "pingpong") {
            float P = 2 * L;
            float w = std::clamp(T - P * std::floor(T / P), 0.0f, P);
            u = L - std::fabs(w - L);
        } else {
            // Continue the motion past the segment with the slope of its last half frame.
            const float h2 = 0.5f / ParamServices::Get().FPS();
            return PerComponent(ap, [&](AnimParam& comp, int) {
                float q1, q0;
                if (forward) {
                    q1 = NumberAt(comp, start, b + L);
                    q0 = NumberAt(comp, start, b + L - h2);
                } else {
                    q1 = NumberAt(comp, start, b);
                    q0 = NumberAt(comp, start, b + h2);
                }
                return q1 + (T - L) * (q1 - q0) / h2;
            });
        }
        float x = forward ? b + u : b + L - u;
        return QVIntrinsics::GetValue(ap, x + start);
    });
}

} // namespace

void wiggle_() {
    Define("wiggle",
           {{"freq", None()}, {"amp", None()}, {"octaves", Value(1.0)}, {"amp_mult", Value(0.5)}, {"t", None()}},
           [](Call& c) -> Result {
               AnimParam& ap = Param(c);
               float freq = Float(c, "freq"), amp = Float(c, "amp"), ampMult = Float(c, "amp_mult");
               int octaves = Int(c, "octaves");
               if (octaves > kMaxWiggleOctaves) Fail("wiggle: at most 32 octaves");
               float T = TimeOr(c, "t", TrimmedNow(ap));
               float start = LayerStart(ap);
               return PerComponent(ap, [&](AnimParam& comp, int index) {
                   float n = ParamServices::Get().OctavePerlin(static_cast<float>(index), T, freq, amp, octaves,
                                                               ampMult);
                   return NumberAt(comp, start, T) + n * (comp.Max - comp.Min);
               });
           });
}

void smooth_() {
    Define("smooth", {{"width", Value(0.1)}, {"samples", Value(5.0)}, {"t", None()}}, [](Call& c) -> Result {
        AnimParam& ap = Param(c);
        float w = Float(c, "width");
        int n = Int(c, "samples");
        if (n > kMaxSmoothSamples) Fail("smooth: at most 10000 samples");
        float T = TimeOr(c, "t", TrimmedNow(ap));
        float start = LayerStart(ap);
        float s = T - w / 2;
        float step = w / static_cast<float>(n);
        return PerComponent(ap, [&](AnimParam& comp, int) {
            float sum = 0;
            for (int i = 0; i < n; ++i) sum += NumberAt(comp, start, std::max(s + step * static_cast<float>(i), 0.0f));
            return sum / static_cast<float>(n); // no samples: 0 / 0
        });
    });
}

void posterizeTime_() {
    Define("posterizeTime", {{"updatesPerSecond", Value(-1.0)}}, [](Call& c) -> Result {
        AnimParam& ap = Param(c);
        ap.expressionUpdateTime_ = 1.0f / Float(c, "updatesPerSecond");
        return Value(1.0);
    });
}

void key_() {
    Define("key", {{"n", None()}}, [](Call& c) -> Result {
        AnimParam& ap = Param(c);
        const auto& keys = Keys(ap);
        if (keys.empty()) return Value("");
        int n = std::clamp(Int(c, "n"), 0, static_cast<int>(keys.size()) - 1);
        return KeyMap(ap, static_cast<size_t>(n));
    });
}

void nearestKey_() {
    Define("nearestKey", {{"t", None()}}, [](Call& c) -> Result {
        AnimParam& ap = Param(c);
        float T = TimeOr(c, "t", TrimmedNow(ap));
        const auto& keys = Keys(ap);
        float best = 999999.0f;
        int found = -1;
        for (size_t i = 0; i < keys.size(); ++i) {
            float d = std::fabs(KeyTime(ap, *keys[i]) - T);
            if (d < best) {
                best = d;
                found = static_cast<int>(i);
            }
        }
        if (found < 0) return Value("");
        return KeyMap(ap, static_cast<size_t>(found));
    });
}

void loopIn_() { Loop("loopIn", true, false); }
void loopOut_() { Loop("loopOut", false, false); }
void loopInDuration_() { Loop("loopInDuration", true, true); }
void loopOutDuration_() { Loop("loopOutDuration", false, true); }

void velocityAtTime_() {
    Define("velocityAtTime", {{"t", None()}}, [](Call& c) -> Result {
        AnimParam& ap = Param(c);
        return QVIntrinsics::GetVelocity(ap, TimeOr(c, "t", TrimmedNow(ap)), false);
    });
}

void speedAtTime_() {
    Define("speedAtTime", {{"t", None()}}, [](Call& c) -> Result {
        AnimParam& ap = Param(c);
        return QVIntrinsics::GetVelocity(ap, TimeOr(c, "t", TrimmedNow(ap)), true);
    });
}

void valueAtTime_() {
    Define("valueAtTime", {{"t", None()}}, [](Call& c) -> Result {
        AnimParam& ap = Param(c);
        return QVIntrinsics::GetValue(ap, TimeOr(c, "t", TrimmedNow(ap)) + LayerStart(ap));
    });
}

void layer_() {
    Define("layer", {{"index", None()}, {"isRelative", Value(1.0)}}, [](Call& c) -> Result {
        try {
            AnimParam& ap = Param(c);
            bool relative = Arg(c, "isRelative").ToBool();
            int index = Int(c, "index");
            Value map = QVIntrinsics::SiblingLayer(ap, index, relative);
            if (map.IsNull()) return Value("");
            return map;
        } catch (...) {
            return Value("");
        }
    });
}

} // namespace Quorvel::Data::Expr
