// Host functions that read no keys: time codes, maths on numbers and vectors, number format,
// eased interpolation, seeded random values, noise and colour conversion.
#include "core/Easing.h"
#include "engine/base/Numbers.h"
#include "engine/script/StandardIntrinsics.h"
#include "model/params/AnimParam.h"
#include "model/params/ParamServices.h"
#include "model/params/expr/ColorConversion.h"
#include "model/params/expr/ExpressionCall.h"
#include "model/params/expr/HostFunctions.h"
#include "model/params/expr/OpenSimplexNoise.h"
#include "model/params/expr/QVIntrinsics.h"
#include "model/params/expr/SeededRandom.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Quorvel::Data::Expr {

using MiniScript::Standard::Define;

namespace {

Value None() { return Value(); }

float Float(Call& c, const char* name) { return static_cast<float>(Number(c, name)); }
int Int(Call& c, const char* name) { return Engine::SaturateToInt<int>(Number(c, name)); }

// Time of the time-code functions: `t`, else the position time; the trimmed time when
// `isDuration` is set.
float TimecodeTime(Call& c) {
    AnimParam& ap = Param(c);
    float time = Given(c, "t") ? Float(c, "t") : ap.ExpressionTime + LayerPos(ap);
    if (Given(c, "isDuration") && Arg(c, "isDuration").ToBool()) time = TrimmedNow(ap);
    return time;
}

float FrameRate(Call& c) { return Given(c, "fps") ? Float(c, "fps") : ParamServices::Get().FPS(); }

std::string TwoDigits(long long v) {
    char buf[32];
    if (v < 0) std::snprintf(buf, sizeof buf, "-%02lld", -v);
    else std::snprintf(buf, sizeof buf, "%02lld", v);
    return buf;
}

float Length(const std::vector<float>& v) {
    float sum = 0;
    for (float f : v) sum += f * f;
    return std::sqrt(sum);
}

// The noise field: created on first use, seeded from the clock, so it differs from one run of
// the application to the next and stays the same within one.
const OpenSimplexNoise& NoiseField() {
    static const OpenSimplexNoise field(
        static_cast<int64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return field;
}

void Interpolation(const char* name, Quorvel::EInterpolation kind, Quorvel::EEasing ease) {
    Define(name, {{"t", None()}, {"value1", None()}, {"value2", None()}}, [kind, ease](Call& c) -> Result {
        auto mix = [kind, ease](float a, float b, float p) {
            if (kind == Quorvel::EInterpolation::Linear) return a + (b - a) * p;
            return Easing::Get(a, b, p, kind, ease, 0.25f, 0.0f);
        };
        try {
            float p = std::clamp(Float(c, "t"), 0.0f, 1.0f);
            const Value& v1 = Arg(c, "value1");
            if (v1.IsList()) {
                std::vector<float> a = Floats(v1, "value1"), b = Floats(Arg(c, "value2"), "value2");
                if (b.size() < a.size()) Fail("value2 is shorter than value1");
                std::vector<float> out(a.size());
                for (size_t i = 0; i < a.size(); ++i) out[i] = mix(a[i], b[i], p);
                return List(out);
            }
            return Value(static_cast<double>(mix(Float(c, "value1"), Float(c, "value2"), p)));
        } catch (...) {
            return Value(0.0);
        }
    });
}

std::vector<float> FirstFour(Call& c, const char* name) {
    std::vector<float> v = Floats(Arg(c, name), name);
    if (v.size() < 4) Fail(std::string(name) + " needs four numbers");
    return v;
}

} // namespace

std::string TimeToTimecode(float time, int base) {
    float product = time * static_cast<float>(base);
    long long f = Engine::RoundToInt<long long>(product);
    long long s = base != 0 ? f / base : 0;
    long long frames = f - s * base;
    long long hours = s / 3600, minutes = (s / 60) % 60, seconds = s % 60;
    return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds) + ":" + TwoDigits(frames);
}

std::string FormatFixed(float v, int decimals) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // The exact decimal expansion of the float, rounded here so that halves go away from zero.
    // A float m * 2^(k - 24) has at most 24 - k fractional digits; print exactly that many.
    int k = 0;
    std::frexp(v, &k);
    int exact = std::clamp(24 - k, decimals + 1, 160);
    char buf[256];
    std::snprintf(buf, sizeof buf, "%.*f", exact, std::fabs(static_cast<double>(v)));
    std::string all = buf;
    size_t dot = all.find('.');
    std::string digits = all.substr(0, dot) + all.substr(dot + 1, static_cast<size_t>(decimals));
    size_t intLen = dot;
    if (all[dot + 1 + static_cast<size_t>(decimals)] >= '5') {
        size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
                continue;
            }
            ++digits[i];
            break;
        }
        if (i == 0 && digits[0] == '0') {
            digits.insert(digits.begin(), '1');
            ++intLen;
        }
    }
    std::string intPart = digits.substr(0, intLen), frac = digits.substr(intLen);
    std::string grouped;
    for (size_t i = 0; i < intPart.size(); ++i) {
        if (i > 0 && (intPart.size() - i) % 3 == 0) grouped += ',';
        grouped += intPart[i];
    }
    bool zero = digits.find_first_not_of('0') == std::string::npos;
    std::string out = (v < 0 && !zero ? "-" : "") + grouped;
    if (decimals > 0) out += "." + frac;
    return out;
}

void timeToTimecode_() {
    Define("timeToTimecode", {{"t", None()}, {"timecodeBase", Value(30.0)}, {"isDuration", None()}},
           [](Call& c) -> Result { return Value(TimeToTimecode(TimecodeTime(c), Int(c, "timecodeBase"))); });
}

void timeToFrames_() {
    Define("timeToFrames", {{"t", None()}, {"fps", None()}, {"isDuration", None()}}, [](Call& c) -> Result {
        float time = TimecodeTime(c);
        return Value(static_cast<double>(Engine::SaturateToInt<int>(time * FrameRate(c))));
    });
}

void framesToTime_() {
    Define("framesToTime", {{"frames", None()}, {"fps", None()}}, [](Call& c) -> Result {
        int frames = Int(c, "frames");
        return Value(static_cast<double>(static_cast<float>(frames) / FrameRate(c)));
    });
}

void exp_() {
    Define("exp", {{"power", None()}},
           [](Call& c) -> Result { return Value(static_cast<double>(std::exp(Float(c, "power")))); });
}

void pow_() {
    Define("pow", {{"f", None()}, {"p", None()}},
           [](Call& c) -> Result { return Value(static_cast<double>(std::pow(Float(c, "f"), Float(c, "p")))); });
}

void clamp_() {
    Define("clamp", {{"value", None()}, {"limit1", None()}, {"limit2", None()}}, [](Call& c) -> Result {
        auto limit = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
        try {
            const Value& value = Arg(c, "value");
            if (value.IsList()) {
                std::vector<float> v = Floats(value, "value");
                std::vector<float> lo = Floats(Arg(c, "limit1"), "limit1"), hi = Floats(Arg(c, "limit2"), "limit2");
                if (v.size() < lo.size() || hi.size() < lo.size()) Fail("clamp: lists of different lengths");
                std::vector<float> out(lo.size());
                for (size_t i = 0; i < lo.size(); ++i) out[i] = limit(v[i], lo[i], hi[i]);
                return List(out);
            }
            return Value(static_cast<double>(limit(Float(c, "value"), Float(c, "limit1"), Float(c, "limit2"))));
        } catch (...) {
            return Value(0.0);
        }
    });
}

void length_() {
    Define("length", {{"value", None()}}, [](Call& c) -> Result {
        try {
            const Value& value = Arg(c, "value");
            if (!value.IsList()) return Value(static_cast<double>(Float(c, "value")));
            std::vector<float> v = Floats(value, "value");
            if (v.size() < 2 || v.size() > 4) return Value(0.0);
            return Value(static_cast<double>(Length(v)));
        } catch (...) {
            return Value(0.0);
        }
    });
}

void normalize_() {
    Define("normalize", {{"value", None()}}, [](Call& c) -> Result {
        try {
            const Value& value = Arg(c, "value");
            if (!value.IsList()) return Value(1.0);
            std::vector<float> v = Floats(value, "value");
            if (v.size() < 2 || v.size() > 4) return Value(1.0);
            float len = Length(v);
            for (float& f : v) f = len > 0.00001f ? f / len : 0.0f;
            return List(v);
        } catch (...) {
            return Value(1.0);
        }
    });
}

void toFixed_() {
    Define("toFixed", {{"v", None()}, {"n", Value(2.0)}}, [](Call& c) -> Result {
        float v = Float(c, "v");
        int n = Int(c, "n");
        if (n < 0 || n > 99) Fail("toFixed: the number of decimals must lie between 0 and 99");
        return Value(FormatFixed(v, n));
    });
}

void linear_() { Interpolation("linear", Quorvel::EInterpolation::Linear, Quorvel::EEasing::In); }
void ease_() { Interpolation("ease", Quorvel::EInterpolation::Sine, Quorvel::EEasing::InOut); }
void easeIn_() { Interpolation("easeIn", Quorvel::EInterpolation::Sine, Quorvel::EEasing::In); }
void easeOut_() { Interpolation("easeOut", Quorvel::EInterpolation::Sine, Quorvel::EEasing::Out); }

void rgbToHsl_() {
    Define("rgbToHsl", {{"rgbaArray", None()}}, [](Call& c) -> Result {
        try {
            std::vector<float> v = FirstFour(c, "rgbaArray");
            Hsv hsv = RgbToHsv({v[0], v[1], v[2]});
            return List({hsv.h, hsv.s, hsv.v, v[3]});
        } catch (...) {
            return Value("");
        }
    });
}

void hslToRgb_() {
    Define("hslToRgb", {{"hslaArray", None()}}, [](Call& c) -> Result {
        try {
            std::vector<float> v = FirstFour(c, "hslaArray");
            Rgb rgb = HsvToRgb({v[0], v[1], v[2]});
            return List({rgb.r, rgb.g, rgb.b, v[3]});
        } catch (...) {
            return Value("");
        }
    });
}

void seedRandom_() {
    Define("seedRandom", {{"offset", None()}, {"timeless", Value(0.0)}}, [](Call& c) -> Result {
        int offset = Int(c, "offset");
        QVIntrinsics::randomSeedOffset_ = offset;
        QVIntrinsics::randomTimeLess_ = Arg(c, "timeless").ToBool();
        return Value(0.0);
    });
}

void random_() {
    Define("random", {{"min", None()}, {"max", None()}}, [](Call& c) -> Result {
        AnimParam& ap = Param(c);
        float base = QVIntrinsics::randomTimeLess_ ? 0.0f : TrimmedNow(ap) * 1000.0f;
        int seed = Engine::SaturateToInt<int>(base + static_cast<float>(QVIntrinsics::randomSeedOffset_));
        SeededRandom& rng = SeededRandom::Shared();
        SeededRandom::State saved = rng.GetState();
        rng.Seed(seed);
        const Value& mn = Arg(c, "min");
        const Value& mx = Arg(c, "max");
        Value result;
        try {
            if (mn.IsNull() && mx.IsNull()) {
                result = Value(static_cast<double>(rng.Range(0.0f, 1.0f)));
            } else if (mn.IsNull()) {
                Fail("random: max without min");
            } else if (mx.IsNull()) {
                if (mn.IsList()) {
                    std::vector<float> hi = Floats(mn, "min");
                    for (float& f : hi) f = rng.Range(0.0f, f);
                    result = List(hi);
                } else {
                    result = Value(static_cast<double>(rng.Range(0.0f, Float(c, "min"))));
                }
            } else if (mn.IsNumber() && mx.IsNumber()) {
                result = Value(static_cast<double>(rng.Range(mn.ToFloat(), mx.ToFloat())));
            } else {
                std::vector<float> lo = Floats(mn, "min"), hi = Floats(mx, "max");
                if (hi.size() < lo.size()) Fail("random: max is shorter than min");
                for (size_t i = 0; i < lo.size(); ++i) lo[i] = rng.Range(lo[i], hi[i]);
                result = List(lo);
            }
        } catch (...) {
            // One draw between the two read as numbers (a list or none counts as 0).
            rng.Seed(seed);
            result = Value(static_cast<double>(rng.Range(mn.ToFloat(), mx.ToFloat())));
        }
        rng.SetState(saved);
        return result;
    });
}

void noise_() {
    Define("noise", {{"n", Value(0.0)}}, [](Call& c) -> Result {
        const Value& n = Arg(c, "n");
        const OpenSimplexNoise& field = NoiseField();
        if (!n.IsList()) {
            double x = Float(c, "n");
            return Value(field.Eval(x, x));
        }
        std::vector<float> v = Floats(n, "n");
        if (v.empty()) Fail("noise: the list is empty");
        if (v.size() == 2) return Value(field.Eval(v[0], v[1]));
        if (v.size() == 3) return Value(field.Eval(v[0], v[1], v[2]));
        return Value(field.Eval(v[0], v[0]));
    });
}

} // namespace Quorvel::Data::Expr
