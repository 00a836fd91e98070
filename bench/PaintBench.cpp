// Paint dabs on the processor: a hard round brush dragged across a 1920 x 1080 canvas, each dab a
// parallel job over its square (what a stroke of the frame paint canvas costs without the
// upload), and the same dabs a thousand to a batch, as a replay of stored strokes runs them.
// Counter: dabs_per_s.
#include "bench/BenchMain.h"
#include "vision/paint/RasterCanvas.h"

#include <benchmark/benchmark.h>

using namespace Quorvel::Data;

namespace {

void BM_PaintDabs(benchmark::State& state) {
    const float size = static_cast<float>(state.range(0));
    RasterCanvas canvas;
    canvas.Reset(1920, 1080, {0, 0, 0, 0});
    const RasterCanvas::Texel white{255, 255, 255, 255};
    int64_t dabs = 0;
    float x = -0.4f;
    for (auto _ : state) {
        canvas.Dab({x, 0.0f}, size, [&](int, int, float dist, std::uint8_t* texel) {
            RasterCanvas::Blend(texel, white, RasterCanvas::Falloff(dist / size, 0.0f));
        });
        x = x > 0.4f ? -0.4f : x + 0.01f;
        ++dabs;
    }
    state.counters["dabs_per_s"] = benchmark::Counter(static_cast<double>(dabs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaintDabs)->Arg(4)->Arg(64)->UseRealTime();

void BM_ReplayDabs(benchmark::State& state) {
    const float size = static_cast<float>(state.range(0));
    RasterCanvas canvas;
    canvas.Reset(1920, 1080, {0, 0, 0, 0});
    const RasterCanvas::Texel white{255, 255, 255, 255};
    constexpr int kBatch = 1000;
    int64_t dabs = 0;
    for (auto _ : state) {
        canvas.BeginBatch();
        float x = -0.4f;
        for (int i = 0; i < kBatch; ++i) {
            canvas.Dab({x, 0.0f}, size, [white, size](int, int, float dist, std::uint8_t* texel) {
                RasterCanvas::Blend(texel, white, RasterCanvas::Falloff(dist / size, 0.0f));
            });
            x = x > 0.4f ? -0.4f : x + 0.01f;
        }
        canvas.EndBatch();
        dabs += kBatch;
    }
    state.counters["dabs_per_s"] = benchmark::Counter(static_cast<double>(dabs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayDabs)->Arg(4)->Arg(64)->UseRealTime();

} // namespace

QV_BENCHMARK_MAIN();
