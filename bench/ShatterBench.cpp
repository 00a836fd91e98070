// One shatter simulation, as the first draw after a change of its motion settings runs it: the
// default slab of a 64 x 36 picture cut by twenty slashes at the default settings, and at the
// settings that make the most pieces (a slash every step through a thick slab), which the work
// budget cuts short. Counters: body_steps (bodies times steps simulated), pieces (of the
// generations made).
#include "bench/BenchMain.h"
#include "engine/gpu/Texture.h"
#include "model/params/AnimParam.h"
#include "props/mesh/DataShatter.h"
#include "props/mesh/ViewShatterMesh.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using Quorvel::Data::DataShatter;

namespace {

void BM_ShatterSimulate(benchmark::State& state) {
    auto image = Engine::Texture2D::Create(64, 36, Engine::TextureFormat::RGBA8);
    std::fill(image->RawData().begin(), image->RawData().end(), std::uint8_t(255));
    DataShatter s(nullptr);
    s.GenerateMeshFrom(*image);
    s.Get<Quorvel::Data::AnimParam>("_slash/_cuts")->Set(20.0f, false, false);
    if (state.range(0) == 1) {
        s.Get<Quorvel::Data::AnimParam>("_slash/_interval")->Set(0.0f, false, false);
        s.Get<Quorvel::Data::AnimParam>("_material/_extrusion")->Set(0.5f, false, false);
        s.Get<Quorvel::Data::AnimParam>("_slash/_random_position")->Set(0.0f, false, false);
    }
    s.OnAddedOrRemoved(true);
    for (auto _ : state) {
        s.Reset(false);
        s.RebuildMesh(false);
    }
    const auto* view = s.View();
    size_t pieces = 0;
    for (const auto& g : view->Generations()) pieces += g.size();
    state.counters["body_steps"] = static_cast<double>(view->LastWork().BodySteps);
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_ShatterSimulate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

QV_BENCHMARK_MAIN();
