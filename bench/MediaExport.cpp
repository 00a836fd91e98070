// Speed of the export loop (read-back copy, audio pull, encode) on a synthetic source.
#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <mutex>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "media/export/Exporter.h"

namespace {

// Serves as both the picture and the sound of an export. Pictures are made from the frame number
// and sound from the position, so no source file has to be read or decoded.
class Frames : public Quorvel::Logic::ExportFrameSource, public Quorvel::Logic::AudioMixSource {
public:
    Frames(int w, int h, std::int64_t n) : w_(w), h_(h), n_(n) {}
    std::int64_t FrameCount() const override { return n_; }
    bool RenderFrame(std::int64_t k, int slot, bool&) override {
        // Only notes which frame the slot stands for; ReadFrame makes the pixels from that number
        // later. The slot must be 0 or 1, the size of frame_.
        frame_[slot] = k;
        return true;
    }
    bool ReadFrame(int slot, std::vector<std::uint8_t>& rgba) override {
        rgba.resize(static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4);
        // The four bytes of a pixel are equal: its index plus 7 per frame, wrapped to a byte.
        // Pixel 250 of frame 2 gives 250 + 14 = 264, stored as 8. Successive frames therefore
        // differ.
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>((i / 4 + frame_[slot] * 7) & 0xff);
        return true;
    }
    // The pointer is not owned by the caller; it is good only while this source lives, which
    // job.source sees to.
    AudioMixSource* Audio() override { return this; }
    void lock() override { m_.lock(); }
    void unlock() override { m_.unlock(); }
    void AudioPreFilter(std::int64_t, int) override {}
    float GetAudioData(std::int64_t pos, int, int, bool) override {
        return 0.3f * static_cast<float>(std::sin(static_cast<double>(pos / 2) * 0.0627));
    }

private:
    int w_, h_;
    std::int64_t n_;
    std::int64_t frame_[2] = {0, 0};
    std::mutex m_;
};

void BM_Export30Frames640x360(benchmark::State& state) {
    // The exporter writes its recovery key; keep it out of the user's settings.
    auto data = std::filesystem::temp_directory_path() / "qv-bench-export-data";
    Engine::Platform::SetPersistentDataPath(data.string());
    auto out = (std::filesystem::temp_directory_path() / "qv-bench-export.mp4").string();
    for (auto _ : state) {
        // Exporter, source and job are made anew in each iteration, so their setup counts in the
        // time, and each run writes to the same output path.
        Quorvel::Logic::Exporter ex;
        Quorvel::Logic::Exporter::Job job;
        job.source = std::make_shared<Frames>(640, 360, 30);
        job.encoder.width = 640;
        job.encoder.height = 360;
        job.encoder.preset = "veryfast";
        job.outputPath = out;
        job.mini = true; // leaves the recovery keys alone
        // Leaves the loop but not the function, so the clean-up below still runs.
        if (!ex.Export(job)) {
            state.SkipWithError("encoder did not open");
            break;
        }
        while (!ex.Stopped()) ex.Update();
    }
    std::error_code ec;
    std::filesystem::remove(out, ec);
    // Closed before the folder that was set as its data path is deleted.
    Engine::Prefs::Close();
    std::filesystem::remove_all(data, ec);
}
BENCHMARK(BM_Export30Frames640x360)->Unit(benchmark::kMillisecond);

} // namespace

QV_BENCHMARK_MAIN();
