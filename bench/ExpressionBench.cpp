// The cost of evaluating 1,000 animated parameters at one time, each driven by a typical
// expression (wiggle, loops, interpolation, clamps, time codes, vectors, layer facts), against the same
// parameters evaluated from their keys alone. The time of one iteration is that of 1,000 parameters.
#include "core/Context.h"
#include "core/StringTable/StringTable.h"
#include "engine/base/Numbers.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PFloat.h"
#include "model/params/PText.h"
#include "model/params/ParamServices.h"
#include "model/params/expr/QVIntrinsics.h"

#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace Quorvel::Data;

namespace {

// A minimal property that gives the benchmark's parameters an owner: it adds no parameters of its
// own, and hands the layer it is built with to NData, which links each parameter made on it to
// that layer.
class BenchProp : public NData {
    QV_SERIAL_CLASS(BenchProp)
    BenchProp() = default;
    explicit BenchProp(Quorvel::Logic::NodeBase* n) : NData(n) {}
};
QV_SERIAL_REGISTER(BenchProp, "Bench.ExprProp", NData) {}

// Picked by index with kind 0 to 7, so the number of entries has to match the 8 in the
// constructor's kind test. Each one drives 100 of the 1,000 parameters.
const char* kNumberExpressions[] = {
    "_val = value + wiggle(2, 0.1)",
    "_val = loopOut(\"pingpong\")",
    "_val = linear(time / 5, 0, 100)",
    "_val = clamp(value * 2 + sin(time * pi), 0, 50)",
    "_val = ease(time - 1, value, 80) + random(-1, 1)",
    "_val = smooth(0.2, 5)",
    "posterizeTime(12)\n_val = noise(time) * 10",
    "_val = thisLayer.position[0] * 100 + index",
};

// Builds the project and its 1,000 parameters once, so that the timed loop only evaluates. The
// list params owns them; numbers, vectors and texts are raw pointers into it, sorted by type so
// that the loop needs no casts.
struct Scene {
    std::shared_ptr<Quorvel::Logic::Node> layer;
    std::shared_ptr<BenchProp> prop;
    std::vector<std::shared_ptr<AnimParam>> params;
    std::vector<AnimParam*> numbers;
    std::vector<PVector2*> vectors;
    std::vector<PText*> texts;

    explicit Scene(bool expressions) {
        // Static, so the table outlives this Scene; it is built only when no table is installed
        // yet.
        if (!Quorvel::StringTable::Instance()) static Quorvel::StringTable table(Quorvel::ELanguage::English);
        QVIntrinsics::Install();
        Quorvel::OpenProject::Current().Context = std::make_shared<Quorvel::Context>();
        // The layer sits two groups deep, so "thisLayer" carries two parent maps.
        using Quorvel::Logic::ENode;
        using Quorvel::Logic::Node;
        using Quorvel::Logic::NodeGroup;
        Quorvel::OpenProject::Current().Output = Node::New<NodeGroup>(ENode::Normal);
        Quorvel::OpenProject::Current().Root = NodeGroup::CreateProjectRoot();
        Quorvel::OpenProject::Current().Output->AddChild(Quorvel::OpenProject::Current().Root);
        auto outer = Node::New<NodeGroup>(ENode::Normal);
        auto inner = Node::New<NodeGroup>(ENode::Normal);
        layer = Node::New<Node>(ENode::Normal);
        layer->TimeLine->Start = 0.5f;
        Quorvel::OpenProject::Current().Root->AddChild(outer);
        outer->AddChild(inner);
        inner->AddChild(layer);
        prop = std::make_shared<BenchProp>(layer.get());
        // Appends without sorting, so the order of the calls is the order in the list: the key at
        // 0.1 goes in before the one at 0.4.
        auto key = [](AnimParam& p, float x, float y) {
            auto k = std::make_shared<PKeyFrame>(x, &p);
            k->y_ = y;
            k->Handle = PKeyFrame::EHandle::Linear;
            p.KeyFrames.push_back(k);
        };
        for (int i = 0; i < 1000; ++i) {
            int kind = i % 10; // 8 numbers, 1 vector, 1 text in every ten
            std::shared_ptr<AnimParam> p;
            std::string text;
            if (kind < 8) {
                auto f = std::make_shared<PFloat>("_n", 10, 0, 100, nullptr, prop.get());
                key(*f, 0.1f, 5);
                key(*f, 0.4f, 60);
                text = kNumberExpressions[kind];
                numbers.push_back(f.get());
                p = f;
            } else if (kind < 9) {
                // A vector has no keys of its own here: its X and Y are separate parameters with
                // two keys each.
                auto v = std::make_shared<PVector2>("_position", glm::vec2(0.5f), glm::vec2(0), glm::vec2(1),
                                                    prop.get());
                key(*v->X(), 0.1f, 0.2f);
                key(*v->X(), 0.4f, 0.8f);
                key(*v->Y(), 0.1f, 0.3f);
                key(*v->Y(), 0.4f, 0.6f);
                // Kind 8 falls on i = 8, 18, 28, 38 and so on; 8 and 28 leave 8 modulo 20 and take
                // the sine, 18 and 38 leave 18 and take the loop, 50 vectors each.
                text = i % 20 == 8 ? "_val = [value[0] + 0.1 * sin(time), value[1]]" : "_val = loopIn(\"cycle\")";
                vectors.push_back(v.get());
                p = v;
            } else {
                auto t = std::make_shared<PText>("_text", "0", prop.get());
                text = "_val = timeToTimecode + \" \" + toFixed(time * 1000, 1)";
                texts.push_back(t.get());
                p = t;
            }
            // The only difference between the two benchmarks; keys and layer tree are the same in
            // both.
            if (expressions) {
                p->ExpressionEnabled = true;
                p->ResetExpression(text);
            }
            params.push_back(p);
        }
    }

    ~Scene() {
        // The parameters go first, while the property and layer they were built on still exist.
        // The raw pointer lists dangle from here on, so nothing may be evaluated afterwards.
        params.clear();
        Quorvel::OpenProject::Current().Output->Destroy();
        Quorvel::OpenProject::Current().Root.reset();
        Quorvel::OpenProject::Current().Output.reset();
    }

    void EvaluateAt(float t) {
        // DoNotOptimize keeps the compiler from dropping evaluations whose results are not used.
        for (AnimParam* p : numbers) benchmark::DoNotOptimize(p->Eval(t));
        for (PVector2* v : vectors) benchmark::DoNotOptimize(v->EvalVec2(t, true));
        for (PText* s : texts) benchmark::DoNotOptimize(s->EvalText(t, true));
    }
};

void Run(benchmark::State& state, bool expressions) {
    Scene scene(expressions);
    float t = 0.5f;
    for (auto _ : state) {
        scene.EvaluateAt(t);
        // Moves one frame at 30 fps per iteration, so consecutive iterations never ask for the
        // same time; after about 270 frames it wraps from 9.5 back to 0.5.
        t += 1.0f / 30.0f;
        if (t > 9.5f) t = 0.5f;
    }
    // The 1000 must equal the constructor's loop count. As a rate it is divided by the measured
    // time: 100 iterations in 0.05 s give 2,000,000 per second.
    state.counters["params_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                                                        benchmark::Counter::kIsRate);
}

void BM_Evaluate1000ParamsWithExpressions(benchmark::State& state) { Run(state, true); }
void BM_Evaluate1000ParamsKeysOnly(benchmark::State& state) { Run(state, false); }

} // namespace

// With 1,000 parameters per iteration, the microseconds shown read directly as nanoseconds per
// parameter: 250 us means 250 ns each.
BENCHMARK(BM_Evaluate1000ParamsWithExpressions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Evaluate1000ParamsKeysOnly)->Unit(benchmark::kMicrosecond);

QV_BENCHMARK_MAIN();
