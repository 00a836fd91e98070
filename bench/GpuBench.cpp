// Full-frame GPU costs on the headless context: a plain blit (copy) and the alpha blend of one
// layer into another, at preview and full HD sizes. Each iteration waits for the GPU (glFinish).
#include "engine/gpu/GL.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/RenderTexture.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>

#include <memory>

using namespace Engine;
using namespace Quorvel::Renderer;

namespace {
GfxContext* Context() {
    static std::unique_ptr<GfxContext> ctx = GfxContext::CreateHeadless(false);
    return ctx.get();
}

struct Targets {
    std::shared_ptr<RenderTexture> src, dst;
    Targets(int w, int h) {
        src = RenderTexture::Create(w, h);
        dst = RenderTexture::Create(w, h);
        Graphics::SetRenderTarget(src);
        Graphics::ClearRenderTarget(false, true, {1, 0, 0, 0.5f});
        Graphics::SetRenderTarget(dst);
        Graphics::ClearRenderTarget(false, true, {0, 0, 0, 1});
        glFinish();
    }
};

void BM_FullFrameBlit(benchmark::State& state) {
    if (!Context()) {
        state.SkipWithError("no GL context");
        return;
    }
    Targets t(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        Graphics::Blit(t.src, t.dst);
        glFinish();
    }
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)) + " ms per blit");
}

void BM_Blend(benchmark::State& state) {
    if (!Context()) {
        state.SkipWithError("no GL context");
        return;
    }
    RenderManager::Start();
    Targets t(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        RenderManager::BeginRender();
        RenderCommand::Blend(t.src, t.dst);
        RenderManager::EndRender();
        glFinish();
    }
    RenderManager::Stop();
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)) + " ms per blend");
}
} // namespace

BENCHMARK(BM_FullFrameBlit)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blend)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

QV_BENCHMARK_MAIN();
