// Speed of the audio analysis that runs per frame (bands of a frame) or per track (beats).
#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>

#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

#include "media/QVAssetAudio.h"
#include "media/audio/AudioBandProcessor.h"
#include "media/audio/AudioSampler.h"

namespace {

// Samples are interleaved and each channel carries the same 440 Hz tone with a peak of 0.5: with
// two channels, frame i fills indexes 2i and 2i + 1.
std::vector<float> Tone(size_t frames, int channels) {
    std::vector<float> v(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / 44100.0));
    return v;
}

// A mix worked out from the position alone, so reading it needs no prepared buffer and the same
// position gives the same sample in any order of calls.
class ToneMix : public Quorvel::Logic::AudioMixSource {
public:
    void lock() override { m_.lock(); }
    void unlock() override { m_.unlock(); }
    void AudioPreFilter(std::int64_t, int) override {}
    float GetAudioData(std::int64_t pos, int, int, bool) override {
        // pos / 2 is an integer division made before the cast, so neighbouring positions such as 6
        // and 7 both use the angle 3 * 0.0627 and get equal samples.
        return 0.5f * static_cast<float>(std::sin(static_cast<double>(pos / 2) * 0.0627));
    }

private:
    std::mutex m_;
};

void BM_BandsOfOneBlock(benchmark::State& state) {
    Quorvel::Logic::AudioBandProcessor proc(1024, 30720);
    // Built once before the loop, so making the tone stays out of the time.
    auto block = Tone(1024, 1);
    for (auto _ : state) benchmark::DoNotOptimize(proc.Analyse(block.data()));
}
BENCHMARK(BM_BandsOfOneBlock);

// One new frame of an audio-driven parameter: pull the frame's mix, analyse, smooth.
void BM_SpectrumDataPerFrame(benchmark::State& state) {
    Quorvel::Logic::AudioSampler sampler;
    sampler.SetProject(std::make_shared<ToneMix>(), 7200.0f, 30.0f);
    sampler.InitSpectrumContext();
    int frame = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sampler.GetSpectrumData("bench", frame, 0.1f, 1.2f, 1.0f));
        // Moving on by one makes each call ask for another frame than the last; after 199,999 the
        // count starts again at 0.
        if (++frame >= 200000) frame = 0;
    }
}
BENCHMARK(BM_SpectrumDataPerFrame);

// Beat detection of a minute of stereo audio.
void BM_BeatDetectOneMinute(benchmark::State& state) {
    // 44,100 * 60 = 2,646,000 frames of two channels, so 5,292,000 floats, filled before timing
    // starts.
    auto pcm = Tone(44100 * 60, 2);
    for (auto _ : state) benchmark::DoNotOptimize(Quorvel::Native::QVAssetAudio::AnalyzeBeats(pcm, 2, 44100, 0.5f));
}
BENCHMARK(BM_BeatDetectOneMinute)->Unit(benchmark::kMillisecond);

} // namespace

QV_BENCHMARK_MAIN();
