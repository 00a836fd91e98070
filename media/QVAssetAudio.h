#pragma once
// The decoded audio track of a media file. Decoding runs on the asset's background task and fills
// a track shared through AudioPool with every other asset of the same file and format.
// Main-thread class; the samples it hands out (PCM) are immutable and may be read by any thread.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Config.h"
#include "media/AudioPool.h"
#include "media/MediaTask.h"
#include "media/QVAsset.h"
#include "media/audio/SpectralFluxAnalyzer.h"

struct qv_adec;

namespace Quorvel::Native {

class QVAssetAudio : public QVAsset {
public:
    static constexpr int kDefaultRate = 44100;
    static constexpr int kDefaultChannels = 2;
    static constexpr int kBeatWindow = 1024;
    // No project is longer than this, so no track is decoded further (it bounds the memory a
    // track can take).
    static constexpr double kMaxSeconds = Config::MAX_TIME;

    QVAssetAudio() = default;
    ~QVAssetAudio() override;

    // Opens the file's first audio stream; false (logged, LinkBroken) when missing or without sound.
    bool Init(const std::string& path) override;
    // Starts decoding the whole track at `rate` Hz and `channels` channels on the background task,
    // or shares the samples another asset already holds or is decoding.
    void LoadAudio(int rate = kDefaultRate, int channels = kDefaultChannels);
    // Stops the task, closes the decoder and releases the shared samples.
    void Dispose() override;

    // Interleaved float samples of the whole track; none until decoded.
    std::shared_ptr<const std::vector<float>> PCM() const;
    // True while the track this asset waits for is being decoded. Main thread: when the asset
    // that was decoding for everyone went away first, this one takes the decoding over.
    bool IsLoading();
    // 0..1 progress of the decoding (1 once decoded).
    float GetLoadedPercentage() const;
    int SampleRate() const { return rate_; }
    int Channels() const { return channels_; }

    // Seconds; filled by Init, settable.
    float Duration = 0.0f;

    // Onset analysis on its own background task (several may run). `threshold` 0..1 raises the
    // threshold multiplier from 1.5 to 3.5. The callback runs on that task, with an empty list
    // when the track cannot be decoded (logged).
    void BeatDetect(float threshold, std::function<void(std::vector<Logic::SpectralFluxInfo>)> callback);
    // The analysis itself: mono average, 1024-sample Hann windows, spectral flux.
    static std::vector<Logic::SpectralFluxInfo> AnalyzeBeats(const std::vector<float>& pcm, int channels, int rate,
                                                             float threshold, const std::stop_token* stop = nullptr);


private:
    void CloseDecoder();
    void StartDecode();

    qv_adec* decoder_ = nullptr;
    int decoderRate_ = 0;
    int decoderChannels_ = 0;
    int rate_ = kDefaultRate;
    int channels_ = kDefaultChannels;
    bool loadAsked_ = false;
    std::shared_ptr<SharedAudio> shared_;
    MediaTask task_{"audio decode"};
    std::mutex beatMutex_;
    std::vector<std::unique_ptr<MediaTask>> beatTasks_;
};

} // namespace Quorvel::Native
