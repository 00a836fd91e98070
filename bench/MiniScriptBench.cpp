// Runs per second of a one-line parameter expression and of a 50-line script, in our MiniScript
// interpreter and in Lua 5.4 doing the same computation, measured in the same run. The *_Ratio
// benchmarks time both in alternating rounds and report miniscript_per_s, lua_per_s and
// lua_over_miniscript (how many times faster Lua is; below 1 means we are faster), with the load.
#include "engine/script/Interpreter.h"

#include "bench/BenchMain.h"
#include "tests/support/ScriptWorkload.h"
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace MiniScript;

namespace {

// Each source leaves its result in the global _val, where both runners read it back. A pair must
// compute the same value: Compare refuses to time two sources whose results differ.
const char* kExpressionMs = "_val = value * 2 + sin(time * pi)";
const char* kExpressionLua = "_val = value * 2 + math.sin(time * math.pi)";

const char* kScriptMs = QvTest::kScriptWorkload;

// With value 1.5 this gives 8879.5: 16 points at radius 10 add up to 160, the loop gives 1950 less
// 1 at i = 0, 10, 20 and 30, fib(20) is 6765, the label has 4 letters, and three words have 5
// letters. An edit here needs the same edit in the MiniScript workload.
const char* kScriptLua = R"(-- the same workload in Lua
local function clamp01(x)
  if x < 0 then return 0 end
  if x > 1 then return 1 end
  return x
end
local function lerp(a, b, t)
  return a + (b - a) * clamp01(t)
end
local function smoothstep(t)
  t = clamp01(t)
  return t * t * (3 - 2 * t)
end
local points = {}
for i = 0, 15 do
  local p = {}
  p.x = math.cos(i * 0.4) * 10
  p.y = math.sin(i * 0.4) * 10
  points[#points + 1] = p
end
local total = 0
for _, p in ipairs(points) do
  total = total + math.sqrt(p.x * p.x + p.y * p.y)
end
local acc = 0
local i = 0
while i < 40 do
  local t = i / 40
  acc = acc + lerp(0, 100, smoothstep(t))
  if i % 10 == 0 then acc = acc - 1 end
  i = i + 1
end
local words = {"alpha", "beta", "gamma", "delta"}
local label = ""
for _, w in ipairs(words) do
  label = label .. string.upper(string.sub(w, 1, 1))
end
local counts = {}
for _, w in ipairs(words) do
  local k = tostring(#w)
  if counts[k] then
    counts[k] = counts[k] + 1
  else
    counts[k] = 1
  end
end
local function fib(n)
  local a, b = 0, 1
  for j = 1, n do
    local c = a + b; a = b; b = c
  end
  return a
end
_val = total + acc + fib(20) + #label + counts["5"] + value
)";

class MsRunner {
public:
    // Compiled once here, so the timed runs leave compilation out.
    explicit MsRunner(const char* src) : in_(src) { in_.Compile(); }
    // Restarts the compiled program before setting the inputs, so they belong to the run about to
    // begin. The return value alone does not reveal a script error; callers ask Ok().
    double Run(double value, double time) {
        in_.Restart();
        in_.SetGlobal("value", value);
        in_.SetGlobal("time", time);
        in_.RunUntilDone(2.0, true);
        return in_.GetGlobal("_val").ToDouble();
    }
    bool Ok() const { return in_.LastError().kind == ScriptError::Kind::None; }
    const std::string& Error() const { return in_.LastError().message; }

private:
    Interpreter in_;
};

// Owns its Lua state from constructor to destructor and offers the same Run and Ok as MsRunner,
// which lets the templates below take either.
class LuaRunner {
public:
    explicit LuaRunner(const char* src) : L_(luaL_newstate()) {
        luaL_openlibs(L_);
        ok_ = luaL_loadstring(L_, src) == LUA_OK;
        // luaL_ref pops the compiled chunk and keeps it in the registry, so the collector leaves
        // it alone and each Run can fetch it again.
        if (ok_) chunk_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    }
    ~LuaRunner() { lua_close(L_); }
    double Run(double value, double time) {
        lua_pushnumber(L_, value);
        lua_setglobal(L_, "value");
        lua_pushnumber(L_, time);
        lua_setglobal(L_, "time");
        lua_rawgeti(L_, LUA_REGISTRYINDEX, chunk_);
        if (lua_pcall(L_, 0, 0, 0) != LUA_OK) {
            ok_ = false;
            // A failed call leaves its error message on the stack; popping it keeps the stack
            // level over many runs. ok_ stays false from then on, even if a later run succeeds.
            lua_pop(L_, 1);
            return 0;
        }
        lua_getglobal(L_, "_val");
        double v = lua_tonumber(L_, -1);
        lua_pop(L_, 1);
        return v;
    }
    bool Ok() const { return ok_; }

private:
    lua_State* L_;
    int chunk_ = LUA_NOREF;
    bool ok_ = false;
};

template <class Runner>
void RunLoop(benchmark::State& state, const char* src) {
    Runner r(src);
    double t = 0, sum = 0;
    for (auto _ : state) {
        // The time input moves on with each run, so the expression is not evaluated on constant
        // inputs.
        t += 0.001;
        sum += r.Run(1.5, t);
    }
    benchmark::DoNotOptimize(sum);
    if (!r.Ok()) state.SkipWithError("script failed");
    state.counters["runs_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

template <class Runner>
double Seconds(Runner& r, int n) {
    // Time starts from 0 on each call, so both runners get identical inputs in a round. Summing
    // the results keeps the runs from being optimised away.
    double sum = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) sum += r.Run(1.5, i * 0.001);
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's round order alone. The list must not be empty; an
// even count yields the upper of the two middle values.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The two interpreters take turns in short rounds (the first to go alternating), so a change of
// the machine's load meets both alike; each figure is the median over the rounds, and the ratio
// the median of the rounds' ratios. load_1min is the machine's load average at the end.
void Compare(benchmark::State& state, const char* ms, const char* lua, int n) {
    MsRunner m(ms);
    LuaRunner l(lua);
    double a = m.Run(1.5, 0.25), b = l.Run(1.5, 0.25);
    // The tolerance is relative for results above 1 and absolute below: about 8.9e-6 for a result
    // of 8879.5.
    if (!m.Ok() || !l.Ok() || std::fabs(a - b) > 1e-9 * std::max(1.0, std::fabs(b))) {
        state.SkipWithError(
            ("results differ or failed: " + std::to_string(a) + " vs " + std::to_string(b) + " " + m.Error()).c_str());
        return;
    }
    constexpr int kRounds = 41;
    // 200000 runs become 4878 a round and 5000 become 121; the floor of 1 keeps a small n from
    // timing empty rounds.
    const int perRound = std::max(1, n / kRounds);
    std::vector<double> msTimes, luaTimes, ratios;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            double tm, tl;
            if (round % 2 == 0) {
                tm = Seconds(m, perRound);
                tl = Seconds(l, perRound);
            } else {
                tl = Seconds(l, perRound);
                tm = Seconds(m, perRound);
            }
            msTimes.push_back(tm);
            luaTimes.push_back(tl);
            // Both sides did the same number of runs, so time over time is Lua's speed advantage:
            // 3 ms against 1 ms gives 3.
            ratios.push_back(tm / tl);
        }
    }
    state.counters["miniscript_per_s"] = perRound / Median(msTimes);
    state.counters["lua_per_s"] = perRound / Median(luaTimes);
    state.counters["lua_over_miniscript"] = Median(ratios);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load_1min"] = load[0];
}

void BM_Expression_MiniScript(benchmark::State& s) { RunLoop<MsRunner>(s, kExpressionMs); }
void BM_Expression_Lua(benchmark::State& s) { RunLoop<LuaRunner>(s, kExpressionLua); }
void BM_Script50_MiniScript(benchmark::State& s) { RunLoop<MsRunner>(s, kScriptMs); }
void BM_Script50_Lua(benchmark::State& s) { RunLoop<LuaRunner>(s, kScriptLua); }
void BM_Expression_Ratio(benchmark::State& s) { Compare(s, kExpressionMs, kExpressionLua, 200000); }
void BM_Script50_Ratio(benchmark::State& s) { Compare(s, kScriptMs, kScriptLua, 5000); }

BENCHMARK(BM_Expression_MiniScript);
BENCHMARK(BM_Expression_Lua);
// Three iterations of 41 rounds give each median 123 samples.
BENCHMARK(BM_Expression_Ratio)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script50_MiniScript);
BENCHMARK(BM_Script50_Lua);
BENCHMARK(BM_Script50_Ratio)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

QV_BENCHMARK_MAIN();
