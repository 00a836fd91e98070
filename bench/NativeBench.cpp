// Decode and encode speed of the native media library at 1280x720 (frames per second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "media/native/QVNative.h"

namespace {

namespace fs = std::filesystem;

// Encodes a synthetic clip, then times reading it front to back, seeking in it, and encoding new
// output at two presets. The pictures, the clip and the directory are built once, on first use,
// and shared by later calls. All output lands in one directory that main removes after the last
// benchmark.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

fs::path BenchDir() {
    static const fs::path dir = [] {
        // The process id keeps runs going on at the same time out of each other's files.
        fs::path d = fs::temp_directory_path() / ("quorvel-native-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A moving gradient, so the encoder has real motion to code; 16 steps loop without a jump.
void Picture(std::vector<uint8_t>& rgba, int k) {
    rgba.resize(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgba[(size_t(y) * kWidth + x) * 4];
            // The byte cast wraps: k = 16 would add 256, which is 0 again, so picture 15 leads
            // smoothly back to picture 0.
            p[0] = uint8_t(x + 16 * k);
            p[1] = uint8_t(y + 16 * k);
            p[2] = uint8_t((x ^ y) + 16 * k);
            p[3] = 255;
        }
}

bool Encode(const fs::path& path, int frames, const char* preset) {
    qv_enc_params p{};
    const std::string name = path.string();
    // Points into name, which therefore has to stay alive while the parameters are in use.
    p.path = name.c_str();
    p.width = kWidth;
    p.height = kHeight;
    p.fps = 30.0;
    p.codec = QV_CODEC_H264;
    p.crf = 28;
    p.bitrate_mbps = 5.0;
    p.preset = preset;
    p.profile = "high";
    p.audio_rate = 44100;
    p.audio_channels = 2;
    qv_enc* e = qv_enc_open(&p);
    if (!e) return false;
    // Pictures and sound are made up front so that only the encoder is timed.
    static const std::vector<std::vector<uint8_t>> pictures = [] {
        std::vector<std::vector<uint8_t>> all(16);
        for (int k = 0; k < 16; ++k) Picture(all[size_t(k)], k);
        return all;
    }();
    // One frame of interleaved stereo: 44100 / 30 = 1470 samples for each of 2 channels, 2940
    // floats. A change of rate, fps or channels must change this too.
    std::vector<float> audio(2940);
    for (size_t i = 0; i < audio.size(); ++i) audio[i] = 0.3f * float(std::sin(0.0627 * double(i)));
    for (int k = 0; k < frames; ++k) {
        if (!qv_enc_frame(e, k, pictures[size_t(k % 16)].data(), audio.data(), int(audio.size()))) {
            // An opened encoder ends in exactly one of two ways: abort after a failed frame, or
            // close after the last one.
            qv_enc_abort(e);
            return false;
        }
    }
    return qv_enc_close(e) == 1;
}

const fs::path& Clip() {
    static const fs::path clip = [] {
        fs::path path = BenchDir() / "clip.mp4";
        // 150 frames at 30 fps make 5 s; the modulus in BM_DecodeSeek relies on this length.
        Encode(path, 150, "veryfast");
        return path;
    }();
    return clip;
}

void BM_DecodeSequential(benchmark::State& state) {
    const float res = float(state.range(0)) / 100.0f;
    const fs::path& clip = Clip(); // made before timing starts
    int64_t frames = 0;
    for (auto _ : state) {
        // Opening and closing sit inside the loop, so each pass reads from the first frame and its
        // time includes both.
        qv_vdec* d = qv_vdec_open(clip.c_str(), res, 0);
        if (!d) {
            state.SkipWithError("cannot open the clip");
            return;
        }
        while (const uint8_t* rgb = qv_vdec_next(d, nullptr)) {
            benchmark::DoNotOptimize(rgb);
            ++frames;
        }
        qv_vdec_close(d);
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
// The argument is a percentage: 50 becomes a scale of 0.5. With real time the fps counter divides
// by wall time instead of the main thread's CPU time.
BENCHMARK(BM_DecodeSequential)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeSeek(benchmark::State& state) {
    qv_vdec* d = qv_vdec_open(Clip().c_str(), 1.0f, 0);
    if (!d) {
        state.SkipWithError("cannot open the clip");
        return;
    }
    int64_t seeks = 0;
    for (auto _ : state) {
        // Scattered frames: every seek decodes from a key frame up to the target.
        const double t = double((seeks * 37) % 150) / 30.0;
        // 37 shares no factor with 150, so 150 seeks in a row hit every frame once: 0, 37, 74,
        // 111, 148, 35 and so on.
        benchmark::DoNotOptimize(qv_vdec_seek(d, t, 1, nullptr));
        ++seeks;
    }
    qv_vdec_close(d);
    state.counters["seeks/s"] = benchmark::Counter(double(seeks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeSeek)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Encode(benchmark::State& state, const char* preset) {
    const int frames = 60;
    int64_t total = 0;
    for (auto _ : state) {
        if (!Encode(BenchDir() / "out.mp4", frames, preset)) {
            state.SkipWithError("encoding failed");
            return;
        }
        total += frames;
    }
    state.counters["fps"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_Encode, veryfast, "veryfast")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Encode, medium, "medium")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qv_log_init(QV_LOG_ERROR, nullptr, nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing at exit.
    fs::remove_all(BenchDir(), ec);
    return 0;
}
