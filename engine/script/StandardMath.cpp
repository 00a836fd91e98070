// Standard functions: maths, random numbers, type maps, time, pauses, output and reflection.
#include "engine/script/Interpreter.h"
#include "engine/script/Machine.h"
#include "engine/script/StandardIntrinsics.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace MiniScript::Standard {

namespace {
using R = IntrinsicResult;

double X(Context& c, const char* name) { return c.GetLocal(name).ToDouble(); }

int64_t ToInt64(const Value& v) {
    double d = v.ToDouble();
    if (std::isnan(d)) return 0;
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(d);
}

std::mt19937_64& Rng() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    return rng;
}

void Unary(const char* name, const char* param, double (*fn)(double)) {
    Define(name, {{param, Value(0.0)}}, [fn](Context& c) -> R { return Value(fn(c.Arg(0).ToDouble())); }).numeric = fn;
}

void TypeMapFn(const char* name, ValueType t) {
    Define(name, {}, [t](Context& c) -> R { return c.GetMachine().TypeMap(t); });
}
} // namespace

void RegisterMath() {
    Unary("abs", "x", [](double x) { return std::fabs(x); });
    Unary("acos", "x", [](double x) { return std::acos(x); });
    Unary("asin", "x", [](double x) { return std::asin(x); });
    Unary("ceil", "x", [](double x) { return std::ceil(x); });
    Unary("floor", "x", [](double x) { return std::floor(x); });
    Unary("sqrt", "x", [](double x) { return std::sqrt(x); });
    Unary("sin", "radians", [](double x) { return std::sin(x); });
    Unary("cos", "radians", [](double x) { return std::cos(x); });
    Unary("tan", "radians", [](double x) { return std::tan(x); });
    Unary("sign", "x", [](double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; });
    Define("atan", {{"y", Value(0.0)}, {"x", Value(1.0)}},
           [](Context& c) -> R { return Value(std::atan2(X(c, "y"), X(c, "x"))); });
    Define("log", {{"x", Value(0.0)}, {"base", Value(10.0)}},
           [](Context& c) -> R { return Value(std::log(X(c, "x")) / std::log(X(c, "base"))); });
    Define("round", {{"x", Value(0.0)}, {"decimalPlaces", Value(0.0)}}, [](Context& c) -> R {
        // Halves go to the even neighbour, as everywhere else in the system.
        double x = X(c, "x");
        int d = c.GetLocal("decimalPlaces").ToInt();
        if (d == 0) return Value(std::nearbyint(x));
        double f = std::pow(10.0, d);
        return Value(std::nearbyint(x * f) / f);
    });
    Define("pi", {}, [](Context&) -> R { return Value(3.14159265358979323846); });
    Define("rnd", {{"seed", Value()}}, [](Context& c) -> R {
        const Value& seed = c.GetLocal("seed");
        if (seed.IsNumber()) Rng().seed(static_cast<uint64_t>(ToInt64(seed)));
        return Value(std::uniform_real_distribution<double>(0.0, 1.0)(Rng()));
    });
    Define("bitAnd", {{"i", Value(0.0)}, {"j", Value(0.0)}}, [](Context& c) -> R {
        return Value(static_cast<double>(ToInt64(c.GetLocal("i")) & ToInt64(c.GetLocal("j"))));
    });
    Define("bitOr", {{"i", Value(0.0)}, {"j", Value(0.0)}}, [](Context& c) -> R {
        return Value(static_cast<double>(ToInt64(c.GetLocal("i")) | ToInt64(c.GetLocal("j"))));
    });
    Define("bitXor", {{"i", Value(0.0)}, {"j", Value(0.0)}}, [](Context& c) -> R {
        return Value(static_cast<double>(ToInt64(c.GetLocal("i")) ^ ToInt64(c.GetLocal("j"))));
    });

    TypeMapFn("number", ValueType::Number);
    TypeMapFn("string", ValueType::String);
    TypeMapFn("list", ValueType::List);
    TypeMapFn("map", ValueType::Map);
    TypeMapFn("funcRef", ValueType::Function);

    Define("str", {{"x", Value("")}}, [](Context& c) -> R { return Value(c.GetLocal("x").ToString()); });
    Define("print", {{"s", Value("")}, {"delimiter", Value()}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("s");
        std::string text = s.IsNull() ? "null" : s.ToString();
        const Value& d = c.GetLocal("delimiter");
        if (!d.IsNull()) text += d.ToString();
        c.GetInterpreter().Print(text);
        return Value();
    });
    Define("time", {}, [](Context& c) -> R { return Value(c.GetMachine().ElapsedSeconds()); });
    Define("wait", {{"seconds", Value(1.0)}}, [](Context& c) -> R {
        double now = c.GetMachine().ElapsedSeconds();
        if (!c.Resuming()) return R::Pending(Value(now + X(c, "seconds")));
        double until = c.PartialResult().ToDouble();
        if (now >= until) return Value();
        return R::Pending(Value(until));
    });
    Define("yield", {}, [](Context& c) -> R {
        c.GetMachine().RequestYield();
        return Value();
    });
    Define("hash", {{"obj", Value()}},
           [](Context& c) -> R { return Value(static_cast<double>(c.GetLocal("obj").Hash())); });
    Define("refEquals", {{"a", Value()}, {"b", Value()}},
           [](Context& c) -> R { return Value::Bool(c.GetLocal("a").SameRef(c.GetLocal("b"))); });
    Define("stackTrace", {}, [](Context& c) -> R {
        std::vector<Value> out;
        for (int line : c.GetMachine().CallLines()) out.emplace_back("line " + std::to_string(line));
        return Value::NewList(std::move(out));
    });
    Define("version", {}, [](Context&) -> R {
        Value m = Value::NewMap();
        m.MapSet(Value("miniscript"), Value("1.6.2"));
        m.MapSet(Value("host"), Value(1.0));
        m.MapSet(Value("hostName"), Value("Quorvel"));
        m.MapSet(Value("hostInfo"), Value(""));
        return m;
    });
    Define("intrinsics", {}, [](Context&) -> R {
        Value m = Value::NewMap();
        for (Intrinsic* f : Intrinsic::All()) m.MapSet(Value(f->Name()), Value(f));
        return m;
    });
}

} // namespace MiniScript::Standard
