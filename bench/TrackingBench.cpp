// Region tracking at 1280x720 (frames per second), the camera solve of 120 rendered frames, one
// optical-flow in-between frame at the export flow size, and the tracker's region mask drawn on
// the GPU and read back at the tracking size of a 16:9 clip (910 x 512).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchMain.h"
#include "model/ProjectConfig.h"
#include "engine/gpu/ReadBack.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Texture.h"
#include "media/native/QVVision.h"
#include "render/RenderManager.h"
#include "model/tracking/DataMotion.h"
#include "model/tracking/DataTracking.h"
#include "vision/tracking/DataMotionTracker.h"
#include "tests/support/ProjectTree.h"
#include "tests/support/SyntheticVideo.h"

namespace {

constexpr int kW = 1280, kH = 720, kSide = 200;

// A textured square circling over a textured background, 120 frames.
const std::vector<std::vector<std::uint8_t>>& SquareClip() {
    static const auto frames = [] {
        const cv::Mat background = QvTest::Texture(kW, kH, 3, 900);
        const cv::Mat patch = QvTest::Texture(kSide, kSide, 5, 300);
        std::vector<std::vector<std::uint8_t>> out;
        for (int i = 0; i < 120; ++i) {
            const double a = 2.0 * 3.14159265358979 * i / 120.0;
            out.push_back(QvTest::Bytes(
                QvTest::SquareFrame(background, patch, 540 + 300 * std::sin(a), 260 + 180 * std::sin(2 * a))));
        }
        return out;
    }();
    return frames;
}

std::vector<std::uint8_t> Mask(double x, double y) {
    std::vector<std::uint8_t> m(size_t(kW) * kH * 4, 0);
    for (int r = int(std::ceil(y)); r < int(y) + kSide; ++r)
        for (int c = int(std::ceil(x)); c < int(x) + kSide; ++c)
            for (int k = 0; k < 4; ++k) m[(size_t(r) * kW + size_t(c)) * 4 + size_t(k)] = 255;
    return m;
}

void BM_TrackRegion1280x720(benchmark::State& state) {
    const auto& clip = SquareClip();
    qv_tracker* t = qv_tracker_create(kW, kH, 100, 0.5f);
    const int type = int(state.range(0));
    size_t i = 0;
    double x = 540, y = 260;
    auto mask = Mask(x, y);
    qv_tracker_begin(t, clip[0].data());
    for (auto _ : state) {
        const size_t next = (i + 1) % clip.size();
        float p[4];
        if (!qv_tracker_track(t, clip[next].data(), mask.data(), type, p)) state.SkipWithError("lost the region");
        qv_tracker_begin(t, clip[next].data());
        i = next;
        state.PauseTiming();
        const double a = 2.0 * 3.14159265358979 * double(i) / 120.0;
        mask = Mask(540 + 300 * std::sin(a), 260 + 180 * std::sin(2 * a));
        state.ResumeTiming();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    qv_tracker_free(t);
}
BENCHMARK(BM_TrackRegion1280x720)->Arg(QV_MOTION_TRANSLATION)->Arg(QV_MOTION_SIMILARITY)->Unit(benchmark::kMillisecond);

// 120 frames of the room scene at the 360P sampling size (short side 520 would be the editor's
// "360P"; 640x360 keeps the render of the frames short).
void BM_CameraSolve120Frames(benchmark::State& state) {
    constexpr int w = 640, h = 360, frames = 120;
    constexpr double f = 480;
    static const auto views = [] {
        std::vector<std::vector<std::uint8_t>> out;
        for (int i = 0; i < frames; ++i)
            out.push_back(QvTest::Bytes(QvTest::RenderRoom(QvTest::RoomCamera(i, frames), w, h, f)));
        return out;
    }();
    for (auto _ : state) {
        qv_sfm* s = qv_sfm_init(w, h, 0, float(f));
        for (int i = 0; i < frames; ++i) qv_sfm_addview(s, views[size_t(i)].data(), nullptr, 0, i, w, h);
        const double error = qv_sfm_solve_camera(s, float(f), 5, 0.7f, 0.6f, 0, 5);
        state.counters["cameras"] = qv_sfm_camera_count(s);
        state.counters["error_px"] = error;
        qv_sfm_free(s);
    }
}
BENCHMARK(BM_CameraSolve120Frames)->Unit(benchmark::kSecond)->Iterations(1);

void BM_FlowInBetween444x250(benchmark::State& state) {
    const auto& clip = SquareClip();
    qv_of_params p{0.005f, 6, 20, 0.5f, 0.15f, 32, 1, 0, 444, 250};
    std::vector<float> ab(size_t(p.w) * p.h * 2), ba(ab.size());
    std::vector<std::uint8_t> out(size_t(kW) * kH * 3);
    for (auto _ : state) {
        qv_of_compute(&p, clip[0].data(), clip[1].data(), kW, kH, ab.data());
        qv_of_compute(&p, clip[1].data(), clip[0].data(), kW, kH, ba.data());
        qv_of_interpolate(clip[0].data(), clip[1].data(), kW, kH, ab.data(), ba.data(), p.w, p.h, 0.5f, out.data());
    }
}
BENCHMARK(BM_FlowInBetween444x250)->Unit(benchmark::kMillisecond);

// The smoothed warp a layer with an applied track binds on every draw: the whole record is walked
// (one 3x3 inverse per motion); a minute at 30 fps, at its end.
void BM_AppliedTrackWarpOfAMinute(benchmark::State& state) {
    auto root = QvTest::ProjectTree::Open();
    root->CCurTime = 60.0f; // the layer's current time: the end of the track
    Quorvel::Data::DataTracking record;
    record.Node = root.get();
    record.AssetSize = {1280, 720};
    record.NormSize = {1, 1};
    const int motions = int(state.range(0));
    for (int i = 0; i < motions; ++i)
        record.Add(
            std::make_shared<Quorvel::Data::DataMotion>(Quorvel::Data::EMotionType::Similarity, float(i) / 30.0f,
                                                        Quorvel::Data::WarpParams4{0.5f * std::sin(0.1f * float(i)),
                                                                                   0.3f, 0.001f, 0.002f}));
    for (auto _ : state) benchmark::DoNotOptimize(record.GetCurWarp(true));
    QvTest::ProjectTree::Close();
}
BENCHMARK(BM_AppliedTrackWarpOfAMinute)->Arg(1800)->Unit(benchmark::kMicrosecond);

} // namespace

void BM_RegionMask910x512(benchmark::State& state) {
    static std::unique_ptr<Engine::GfxContext> gl = Engine::GfxContext::CreateHeadless(false);
    if (!gl) {
        state.SkipWithError("no GL context");
        return;
    }
    using Quorvel::Renderer::RenderManager;
    RenderManager::Start();
    QvTest::ProjectTree::Open(); // a new project's render size
    int rw = 0, rh = 0;
    Quorvel::ProjectConfig::Instance().GetRes(rw, rh, false);
    state.SetLabel("render " + std::to_string(rw) + "x" + std::to_string(rh));
    Quorvel::Data::DataMotionTracker prop(nullptr, Quorvel::Data::DataMotionTracker::EType::MotionTracker);
    prop.TrackingData->AssetSize = {910, 512};
    prop.TrackingData->Add(std::make_shared<Quorvel::Data::DataMotion>(Quorvel::Data::EMotionType::Translation, 0.0f,
                                                                       Quorvel::Data::WarpParams4{12, -4, 0, 0}));
    auto rt = RenderManager::CreateRT(910, 512);
    auto tex = Engine::Texture2D::Create(910, 512, Engine::TextureFormat::RGBA8);
    for (auto _ : state) {
        RenderManager::BeginRender();
        prop.RenderMask(rt);
        RenderManager::EndRender();
        benchmark::DoNotOptimize(Engine::ReadBack::ReadPixels(rt, *tex));
    }
    RenderManager::DestroyRT(rt);
    QvTest::ProjectTree::Close();
}
BENCHMARK(BM_RegionMask910x512)->Unit(benchmark::kMillisecond);

QV_BENCHMARK_MAIN();
