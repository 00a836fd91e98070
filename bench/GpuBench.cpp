// Full-frame GPU costs on the headless context: a plain blit (copy) and the alpha blend of one
// layer into another, at preview and full HD sizes. Each iteration waits for the GPU (glFinish).
// BM_OpticalFlow1280x720 times one flow between two 1280 x 720 frames at the flow size of a
// motion-blurred video layer, on the GPU (counter gpu_ms) and by the native solver (cpu_ms), and
// the solver chosen for this device for a layer that asks for the GPU flow (chosen_gpu, chosen_ms,
// gpu_over_chosen = gpu_ms / chosen_ms).
#include "engine/gpu/GL.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "media/FlowSolverChoice.h"
#include "media/native/QVVision.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"
#include "render/flow/GPUOF.h"

#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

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
// A smooth textured 1280 x 720 RGB frame, moved by (dx, dy) pixels.
std::vector<std::uint8_t> FlowFrame(float dx, float dy) {
    constexpr int w = 1280, h = 720;
    std::vector<std::uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = static_cast<float>(x) - dx, v = static_cast<float>(y) - dy;
            const float g = 0.5f + 0.2f * std::sin(u * 0.05f + std::cos(v * 0.02f)) + 0.2f * std::sin(v * 0.04f);
            const auto c = static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(g, 0.0f), 1.0f) * 255.0f));
            std::uint8_t* p = &rgb[(size_t(y) * w + size_t(x)) * 3];
            p[0] = c;
            p[1] = static_cast<std::uint8_t>(255 - c);
            p[2] = c / 2;
        }
    return rgb;
}

void BM_OpticalFlow1280x720(benchmark::State& state) {
    if (!Context()) {
        state.SkipWithError("no GL context");
        return;
    }
    RenderManager::Start();
    const auto fa = FlowFrame(0, 0), fb = FlowFrame(12, 6);
    auto upload = [](const std::vector<std::uint8_t>& rgb) {
        auto t = Texture2D::Create(1280, 720, TextureFormat::RGB24);
        if (t && t->LoadRawData(rgb.data(), rgb.size())) t->Apply();
        return t;
    };
    const auto a = upload(fa), b = upload(fb);
    // A motion-blurred layer's flow outside the preview: 200 px on the short side, five
    // linearisations, four levels; the native solver with its twenty inner iterations.
    Quorvel::Renderer::GPUOF::Settings s;
    s.width = 356;
    s.height = 200;
    Quorvel::Renderer::GPUOF of;
    if (!of.Init(s)) {
        state.SkipWithError("the GPU flow cannot be prepared");
        return;
    }
    const qv_of_params p{0.02f, 5, 20, 0.5f, 0.15f, 24, 1, 0, s.width, s.height};
    std::vector<float> flow(size_t(s.width) * size_t(s.height) * 2);
    using Clock = std::chrono::steady_clock;
    double gpu = 0, cpu = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        of.Coarse2FineFlow(a, b);
        glFinish();
        auto t1 = Clock::now();
        qv_of_compute(&p, fa.data(), fb.data(), 1280, 720, flow.data());
        auto t2 = Clock::now();
        gpu += std::chrono::duration<double>(t1 - t0).count();
        cpu += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["gpu_ms"] = gpu / n * 1000.0;
    state.counters["cpu_ms"] = cpu / n * 1000.0;
    state.counters["cpu_over_gpu"] = gpu > 0 ? cpu / gpu : 0.0;
    // The solver a layer asking for the GPU flow runs on here (1: the GPU flow), and how much
    // faster that is than the GPU flow alone.
    const bool onGpu = Quorvel::Native::FlowSolverChoice::GpuIsFaster();
    const double chosen = onGpu ? gpu : cpu;
    state.counters["chosen_gpu"] = onGpu ? 1.0 : 0.0;
    state.counters["chosen_ms"] = chosen / n * 1000.0;
    state.counters["gpu_over_chosen"] = chosen > 0 ? gpu / chosen : 0.0;
    state.SetLabel("1280x720 frames, flow at 356x200");
    of.Release();
    RenderManager::Stop();
}
} // namespace

BENCHMARK(BM_OpticalFlow1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullFrameBlit)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blend)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

QV_BENCHMARK_MAIN();
