#include "media/QVAssetAudio.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/log/Log.h"
#include "media/audio/RealFft.h"
#include "media/native/QVNative.h"

namespace Quorvel::Native {

QVAssetAudio::~QVAssetAudio() { Dispose(); }

bool QVAssetAudio::Init(const std::string& path) {
    task_.Cancel(true);
    CloseDecoder();
    shared_.reset(); // the samples of whatever file this asset held before
    loadAsked_ = false;
    AbsolutePath = path;
    LinkBroken = false;
    std::string file = Path();
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return Fail("audio file not found", file);
    decoder_ = qv_adec_open(file.c_str(), kDefaultRate, kDefaultChannels);
    if (!decoder_) return Fail("can't open audio", file);
    decoderRate_ = kDefaultRate;
    decoderChannels_ = kDefaultChannels;
    qv_audio_info info{};
    if (qv_adec_info(decoder_, &info)) Duration = static_cast<float>(info.duration);
    return true;
}

void QVAssetAudio::CloseDecoder() {
    if (decoder_) qv_adec_close(decoder_);
    decoder_ = nullptr;
}

void QVAssetAudio::LoadAudio(int rate, int channels) {
    if (rate <= 0 || channels < 1 || channels > 2) {
        Engine::Log::Error("audio: unsupported output format " + std::to_string(rate) + " Hz, " +
                           std::to_string(channels) + " channels");
        return;
    }
    if (shared_ && loadAsked_ && rate_ == rate && channels_ == channels) {
        auto state = shared_->GetState();
        if (state == SharedAudio::State::Loading || state == SharedAudio::State::Ready) return;
    }
    rate_ = rate;
    channels_ = channels;
    loadAsked_ = true;
    if (LinkBroken) return;
    StartDecode();
}

void QVAssetAudio::StartDecode() {
    task_.Cancel(true);
    bool created = false;
    std::string file = Path();
    auto entry = AudioPool::Instance().Acquire(file, rate_, channels_, created);
    shared_ = entry;
    if (!created) return;

    if (!decoder_ || decoderRate_ != rate_ || decoderChannels_ != channels_) {
        CloseDecoder();
        decoder_ = qv_adec_open(file.c_str(), rate_, channels_);
        decoderRate_ = rate_;
        decoderChannels_ = channels_;
    }
    if (!decoder_) {
        Fail("can't open audio", file);
        entry->Fail();
        AudioPool::Instance().Forget(entry);
        return;
    }
    // The task owns the decoder from here: one handle, one thread.
    qv_adec* decoder = decoder_;
    decoder_ = nullptr;
    int channels = channels_;
    const std::int64_t maxFrames = static_cast<std::int64_t>(kMaxSeconds * rate_);
    task_.Run([entry, decoder, channels, file, maxFrames](std::stop_token stop) {
        qv_audio_info info{};
        auto samples = std::make_shared<std::vector<float>>();
        constexpr int64_t kChunk = 8192;
        std::vector<float> chunk(static_cast<size_t>(kChunk * channels));
        bool failed = false;
        try {
            if (qv_adec_info(decoder, &info) && info.frame_count > 0)
                samples->reserve(
                    static_cast<size_t>(std::min(info.frame_count, maxFrames)) * static_cast<size_t>(channels) + 4096);
            for (;;) {
                if (stop.stop_requested()) break;
                int64_t got = qv_adec_read(decoder, chunk.data(), kChunk);
                if (got < 0) {
                    failed = true;
                    break;
                }
                if (got == 0) break;
                std::int64_t have = static_cast<std::int64_t>(samples->size()) / channels;
                if (have + got > maxFrames) {
                    got = maxFrames - have;
                    Engine::Log::Warning("audio longer than 7200 s is cut there: " + file);
                    samples->insert(samples->end(), chunk.begin(), chunk.begin() + got * channels);
                    break;
                }
                samples->insert(samples->end(), chunk.begin(), chunk.begin() + got * channels);
                entry->SetProgress(std::min(0.999f, qv_adec_progress(decoder)));
            }
        } catch (const std::exception& e) {
            // Out of memory for the track: fail the entry so nobody waits for it forever.
            Engine::Log::Error(std::string("audio decode failed: ") + e.what());
            failed = true;
            samples->clear();
        }
        qv_adec_close(decoder);
        if (stop.stop_requested()) {
            entry->Abandon();
            AudioPool::Instance().Forget(entry);
            return;
        }
        if (failed || samples->empty()) {
            Engine::Log::Error("audio decode failed: " + file);
            entry->Fail();
            AudioPool::Instance().Forget(entry);
            return;
        }
        samples->shrink_to_fit();
        entry->Publish(std::move(samples));
    });
}

bool QVAssetAudio::IsLoading() {
    if (!loadAsked_ || !shared_) return false;
    switch (shared_->GetState()) {
    case SharedAudio::State::Loading: return true;
    case SharedAudio::State::Abandoned:
        if (!task_.IsRunning()) StartDecode();
        return shared_ && shared_->GetState() == SharedAudio::State::Loading;
    default: return false;
    }
}

float QVAssetAudio::GetLoadedPercentage() const {
    if (!shared_) return 0.0f;
    return shared_->GetState() == SharedAudio::State::Ready ? 1.0f : shared_->Progress();
}

std::shared_ptr<const std::vector<float>> QVAssetAudio::PCM() const { return shared_ ? shared_->Samples() : nullptr; }

void QVAssetAudio::Dispose() {
    task_.Cancel(true);
    {
        std::lock_guard lock(beatMutex_);
        for (auto& t : beatTasks_) t->Cancel(true);
        beatTasks_.clear();
    }
    CloseDecoder();
    shared_.reset();
    loadAsked_ = false;
}

std::vector<Logic::SpectralFluxInfo> QVAssetAudio::AnalyzeBeats(const std::vector<float>& pcm, int channels, int rate,
                                                                float threshold, const std::stop_token* stop) {
    float t = std::clamp(threshold, 0.0f, 1.0f);
    Logic::SpectralFluxAnalyzer analyzer(1.5f + 2.0f * t);
    if (channels < 1 || rate <= 0) return {};
    RealFft fft(kBeatWindow);
    if (!fft.IsValid()) return {};
    const auto window = RealFft::Hann(kBeatWindow);
    const size_t frames = pcm.size() / static_cast<size_t>(channels);
    const size_t windows = frames / kBeatWindow; // a short remainder is dropped
    std::vector<float> mono(kBeatWindow);
    std::vector<float> magnitudes;
    for (size_t w = 0; w < windows; ++w) {
        if (stop && stop->stop_requested()) return {};
        for (int i = 0; i < kBeatWindow; ++i) {
            size_t base = (w * kBeatWindow + static_cast<size_t>(i)) * static_cast<size_t>(channels);
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c) sum += pcm[base + static_cast<size_t>(c)];
            mono[static_cast<size_t>(i)] = sum / static_cast<float>(channels);
        }
        fft.Magnitudes(mono.data(), window, magnitudes);
        analyzer.AnalyzeSpectrum(magnitudes, static_cast<float>(static_cast<double>(w) * kBeatWindow / rate));
    }
    return analyzer.Finish();
}

void QVAssetAudio::BeatDetect(float threshold, std::function<void(std::vector<Logic::SpectralFluxInfo>)> callback) {
    if (!shared_ && !LinkBroken) LoadAudio(rate_, channels_);
    auto entry = shared_;
    std::string file = Path();
    auto task = std::make_unique<MediaTask>("beat detection");
    task->Run([entry, threshold, callback = std::move(callback), file](std::stop_token stop) {
        std::vector<Logic::SpectralFluxInfo> result;
        while (entry && entry->GetState() == SharedAudio::State::Loading && !stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (stop.stop_requested()) return;
        auto pcm = entry ? entry->Samples() : nullptr;
        if (!pcm) {
            Engine::Log::Error("beat detection failed, no audio decoded: " + file);
        } else {
            result = AnalyzeBeats(*pcm, entry->Channels(), entry->Rate(), threshold, &stop);
            if (stop.stop_requested()) return;
        }
        if (callback) callback(std::move(result));
    });
    std::lock_guard lock(beatMutex_);
    std::erase_if(beatTasks_, [](const std::unique_ptr<MediaTask>& t) { return !t->IsRunning(); });
    beatTasks_.push_back(std::move(task));
}

} // namespace Quorvel::Native
