// Preview frames per second of a 10-layer project at 1280 x 720: the root drawn directly (every
// layer's passes, the compositing and the output draw) at successive frame times.
#include "core/Config.h"
#include "core/Context.h"
#include "core/StringTable/StringTable.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/GfxContext.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/DataBlend.h"
#include "model/nodes/draw/FrameDraw.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/params/ConstParams.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "render/RenderManager.h"

#include "bench/TenLayerProject.h"

#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>

#include <memory>

using namespace Quorvel;
using Logic::Node;
using Logic::NodeFill;
using Logic::NodeGroup;

namespace {
Engine::GfxContext* Context() {
    static std::unique_ptr<Engine::GfxContext> ctx = Engine::GfxContext::CreateHeadless(false);
    return ctx.get();
}


void BM_PreviewFrame10Layers(benchmark::State& state) {
    if (!Context()) {
        state.SkipWithError("no GL context");
        return;
    }
    Renderer::RenderManager::Start();
    Bench::BuildTenLayerProject(0.0f, true);
    float t = 0.0f;
    for (auto _ : state) {
        Logic::FrameDraw::DrawRoot(t);
        glFinish();
        t += 1.0f / 30.0f;
        if (t > 9.0f) t = 0.0f;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("1280x720, 10 layers");
    TestSupport::ProjectTree::Close();
    Renderer::RenderManager::Stop();
}
} // namespace

BENCHMARK(BM_PreviewFrame10Layers)->Unit(benchmark::kMillisecond)->UseRealTime();
QV_BENCHMARK_MAIN();
