// Saving and loading a large project (500 layers, 10,000 position keys) through the project
// serializer, beside a bare nlohmann::json parse of the same text as the floor for reading.
#include "app/App.h"
#include "core/Context.h"
#include "engine/serial/Serializer.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"

#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace {

using Quorvel::Logic::ENode;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeGroup;

constexpr int kLayers = 500;
constexpr int kKeysPerLayer = 20; // 10,000 keys in all

std::shared_ptr<NodeGroup> BuildProject() {
    Quorvel::OpenProject::Current().Context = std::make_shared<Quorvel::Context>();
    auto root = NodeGroup::CreateProjectRoot();
    Quorvel::OpenProject::Current().Root = root;
    for (int i = 0; i < kLayers; ++i) {
        auto layer = Node::New<Node>(ENode::Normal);
        layer->TimeLine->Pos = static_cast<float>(i % 50) * 0.5f;
        root->AddChild(layer);
        auto* x = layer->Transform()->Pos()->X();
        for (int k = 0; k < kKeysPerLayer; ++k) {
            auto key = x->ForceAddKeyFrame(static_cast<float>(k) / kKeysPerLayer);
            key->_y = 0.5f + 0.01f * static_cast<float>((k * 7 + i) % 31);
        }
    }
    return root;
}

struct Fixture {
    std::shared_ptr<NodeGroup> root = BuildProject();
    std::string text = Engine::Serial::Serialize(*root);
};

Fixture& Project() {
    static Fixture f;
    return f;
}

void BM_SaveProject(benchmark::State& state) {
    auto& f = Project();
    for (auto _ : state) {
        std::string text = Engine::Serial::Serialize(*f.root);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.text.size()));
    state.counters["file_bytes"] = static_cast<double>(f.text.size());
}

void BM_LoadProject(benchmark::State& state) {
    auto& f = Project();
    for (auto _ : state) {
        auto root = Engine::Serial::Deserialize<NodeGroup>(f.text);
        if (!root) {
            state.SkipWithError("the project did not read back");
            break;
        }
        root->OnFixRef();
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.text.size()));
}

void BM_BareNlohmannParse(benchmark::State& state) {
    auto& f = Project();
    for (auto _ : state) {
        auto doc = nlohmann::json::parse(f.text);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.text.size()));
}

BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareNlohmannParse)->Unit(benchmark::kMillisecond);

} // namespace

QV_BENCHMARK_MAIN();
