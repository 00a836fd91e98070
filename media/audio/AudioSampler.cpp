#include "media/audio/AudioSampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Numbers.h"
#include "engine/log/Log.h"
#include "media/native/QVNative.h"
#include "model/params/AnimParam.h"
#include "model/params/NodeBase.h"
#include "model/params/ParamServices.h"

namespace Quorvel::Logic {

namespace {
// Caps the per-frame cache (about 8 KB a frame); older entries are dropped wholesale.
constexpr size_t kMaxCachedFrames = 4096;
} // namespace

std::int64_t AudioSampler::Project::Length() const {
    if (!(duration > 0.0f) || rate <= 0 || channels <= 0) return 0;
    return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(duration) * rate)) * channels;
}

int AudioSampler::Project::TotalFrames() const { return Engine::RoundToInt(duration * fps); }

AudioSampler::~AudioSampler() {
    Release();
    Dispose();
}

void AudioSampler::SetProject(std::shared_ptr<AudioMixSource> source, float duration, float fps, int rate,
                              int channels) {
    auto p = std::make_shared<Project>();
    p->source = std::move(source);
    p->duration = duration;
    p->fps = fps > 0.0f ? fps : 30.0f;
    p->rate = rate > 0 ? rate : 44100;
    p->channels = std::clamp(channels, 1, 2);
    auto old = project_.load();
    project_.store(std::move(p));
    if (!old || old->duration != duration || old->fps != fps || old->source != GetProject()->source) ClearBuffer();
}

// ---- analysis ---------------------------------------------------------------------------------

void AudioSampler::InitSpectrumContext() {
    auto p = GetProject();
    EnsureAnalysers(p ? Engine::RoundToInt(kSampleCount * p->fps) : kSampleCount * 30);
    samples_.assign(kSampleCount, 0.0f);
    ClearBuffer();
}

void AudioSampler::EnsureAnalysers(int effectiveRate) {
    if (effectiveRate <= 0) effectiveRate = kSampleCount * 30;
    if (bands_ && effectiveRate == analysisRate_) return;
    if (spectrum_) qv_spectrum_free(spectrum_);
    spectrum_ = qv_spectrum_init(kSpectrumBits, 1, kSpectrumWindow, effectiveRate, kSpectrumMinHz, kSpectrumMaxHz);
    if (!spectrum_) Engine::Log::Error("can't create the spectrum context");
    bands_ = std::make_unique<AudioBandProcessor>(kSampleCount, effectiveRate);
    analysisRate_ = effectiveRate;
}

void AudioSampler::Dispose() {
    if (spectrum_) qv_spectrum_free(spectrum_);
    spectrum_ = nullptr;
    bands_.reset();
    analysisRate_ = 0;
    samples_.clear();
    ClearBuffer();
}

void AudioSampler::ResetSpectrumContext() {
    Dispose();
    InitSpectrumContext();
}

void AudioSampler::ClearBuffer() {
    cache_.clear();
    smoothing_.clear();
}

const AudioSampler::CachedFrame* AudioSampler::Analyse(int frame) {
    if (auto it = cache_.find(frame); it != cache_.end()) {
        samples_ = it->second.samples; // the frame's samples become the current ones again
        return &it->second;
    }
    auto p = GetProject();
    CachedFrame entry;
    entry.spectrum.assign(kSampleCount, 0.0f);
    std::fill(samples_.begin(), samples_.end(), 0.0f);
    if (p && p->source && frame >= 0) {
        std::int64_t first = FrameStartSample(frame, p->fps, p->rate);
        std::int64_t last = FrameStartSample(static_cast<std::int64_t>(frame) + 1, p->fps, p->rate);
        int frames = static_cast<int>(std::max<std::int64_t>(0, last - first));
        if (frames > 0) {
            EnsureAnalysers(static_cast<int>(static_cast<std::int64_t>(kSampleCount) * p->rate / frames));
            pack_.resize(static_cast<size_t>(frames) * static_cast<size_t>(p->channels));
            PullAudioPack(*p->source, first * p->channels, static_cast<int>(pack_.size()), pack_.data());
            // 1024 samples evenly across the frame's span, averaged over the channels.
            for (int i = 0; i < kSampleCount; ++i) {
                size_t f = static_cast<size_t>(static_cast<std::int64_t>(i) * frames / kSampleCount);
                float sum = 0.0f;
                for (int c = 0; c < p->channels; ++c)
                    sum += pack_[f * static_cast<size_t>(p->channels) + static_cast<size_t>(c)];
                samples_[static_cast<size_t>(i)] = sum / static_cast<float>(p->channels);
            }
        }
    }
    if (spectrum_) qv_spectrum_run(spectrum_, samples_.data(), entry.spectrum.data());
    if (bands_) entry.peaks = bands_->Analyse(samples_.data());
    entry.samples = samples_;
    if (cache_.size() >= kMaxCachedFrames) cache_.clear();
    return &cache_.emplace(frame, std::move(entry)).first->second;
}

std::optional<SpectrumBuf> AudioSampler::CheckGetSpectrumBuf(int frame, int totalFrames) {
    if (samples_.empty()) return std::nullopt;
    SpectrumBuf buf;
    const CachedFrame* c = (frame >= 0 && (totalFrames <= 0 || frame < totalFrames)) ? Analyse(frame) : nullptr;
    if (c) {
        buf.spectrum = c->spectrum;
        for (int i = 0; i < kBandCount; ++i)
            buf.bands[static_cast<size_t>(i)] = AudioBandProcessor::Squash(c->peaks[static_cast<size_t>(i)], 1.0f);
    } else {
        buf.spectrum.assign(kSampleCount, 0.0f);
    }
    return buf;
}

std::optional<SpectrumBuf> AudioSampler::Record(int frame, float range) {
    auto p = GetProject();
    if (samples_.empty() || !p || !p->source || p->Length() <= 0) return std::nullopt;
    if (frame < 0 || frame >= p->TotalFrames() - 1) return std::nullopt;
    const CachedFrame* c = Analyse(frame);
    SpectrumBuf buf;
    buf.spectrum = c->spectrum;
    for (int i = 0; i < kBandCount; ++i)
        buf.bands[static_cast<size_t>(i)] = AudioBandProcessor::Squash(c->peaks[static_cast<size_t>(i)], range);
    return buf;
}

std::optional<SpectrumBuf> AudioSampler::GetSpectrumData(const std::string& name, int frame, float decrease, float acc,
                                                         float range) {
    auto buf = Record(frame, range);
    if (!buf) return std::nullopt;
    auto& state = smoothing_[name];
    state.StepDecay(frame, buf->bands, decrease, acc, GetProject()->fps);
    buf->bandBuffer = state.Values();
    return buf;
}

std::optional<SpectrumBuf> AudioSampler::GetSpectrumDataNew(const std::string& name, int frame, int mode,
                                                            float decrease, float speed, float range) {
    auto buf = Record(frame, range);
    if (!buf) return std::nullopt;
    auto& state = smoothing_["new:" + name];
    state.StepNew(frame, buf->bands, mode, decrease, speed, GetProject()->fps);
    buf->bandBuffer = state.Values();
    return buf;
}

std::string AudioSampler::SmoothingName(const Data::AnimParam* param, const std::string& defaultName) {
    return param ? param->Path() + param->GetUIName() : defaultName;
}

std::optional<SpectrumBuf> AudioSampler::GetSpectrumData(const Data::AnimParam* param, int frame, float decrease,
                                                         float acc, float range, const std::string& defaultName) {
    return GetSpectrumData(SmoothingName(param, defaultName), frame, decrease, acc, range);
}

std::optional<SpectrumBuf> AudioSampler::GetSpectrumDataNew(const Data::AnimParam* param, int frame, int mode,
                                                            float decrease, float speed, float range,
                                                            const std::string& defaultName) {
    return GetSpectrumDataNew(SmoothingName(param, defaultName), frame, mode, decrease, speed, range);
}

void AudioSampler::InstallParamService() {
    Data::ParamServices::Get().GetSpectrumData = [this](Data::AnimParam& param, int frame, float decrease, float acc,
                                                        float range,
                                                        const std::string& tool) -> std::optional<Data::SpectrumData> {
        auto buf = GetSpectrumData(&param, frame, decrease, acc, range, tool);
        if (!buf) return std::nullopt;
        Data::SpectrumData out;
        out.bands.assign(buf->bands.begin(), buf->bands.end());
        out.bandBuffer.assign(buf->bandBuffer.begin(), buf->bandBuffer.end());
        return out;
    };
}

std::vector<std::uint8_t> AudioSampler::SampleTexturePixels(float range, const std::vector<float>& data) {
    std::vector<std::uint8_t> px(data.size() * 4);
    if (!(std::fabs(range) > 1e-6f)) range = 1e-6f;
    for (size_t i = 0; i < data.size(); ++i) {
        float g = 1.0f / (1.0f + std::exp(-data[i] / range));
        auto v = static_cast<std::uint8_t>(std::clamp(Engine::RoundToInt(g * 255.0f), 0, 255));
        std::memset(&px[i * 4], v, 4);
    }
    return px;
}

std::shared_ptr<Engine::Texture2D> AudioSampler::GetCurSampleTexture(float range, const std::vector<float>* data) {
    const std::vector<float>& values = data ? *data : samples_;
    if (values.empty()) return nullptr;
    const int width = static_cast<int>(values.size());
    if (!sampleTex_ || sampleTex_->Width() != width)
        sampleTex_ = Engine::Texture2D::Create(width, 1, Engine::TextureFormat::RGBA8);
    if (!sampleTex_) return nullptr;
    auto px = SampleTexturePixels(range, values);
    if (sampleTex_->LoadRawData(px.data(), px.size())) sampleTex_->Apply();
    return sampleTex_;
}

// ---- playback ---------------------------------------------------------------------------------

void AudioSampler::ClearLevels() {
    std::lock_guard lock(levelMutex_);
    levelLeft_ = levelRight_ = 0.0f;
    levelFresh_ = false;
}

bool AudioSampler::TakeLevels(float& left, float& right) {
    std::lock_guard lock(levelMutex_);
    if (!levelFresh_) return false;
    left = levelLeft_;
    right = levelRight_;
    levelFresh_ = false;
    return true;
}

void AudioSampler::Reset() {
    auto p = GetProject();
    if (!p || p->Length() <= 0) return;
    Stop();
    // Packs hold whole sample frames, so every pack starts on the left channel.
    int frames = std::max(1, static_cast<int>(static_cast<double>(p->rate) / p->fps / 8.0));
    packLen_ = frames * p->channels;
    output_.Close();
    output_.Open(p->rate, p->channels, [this](float* data, int count) { OnAudioRead(data, count); });
    ClearLevels();
}

bool AudioSampler::Play(double worldTime, bool scrubbing) {
    auto p = GetProject();
    if (!p || p->Length() <= 0) return false;
    if (!output_.IsOpen() || output_.SampleRate() != p->rate || output_.Channels() != p->channels) Reset();
    if (!output_.IsOpen()) return false;
    std::int64_t frame = static_cast<std::int64_t>(std::nearbyint(std::max(0.0, worldTime) * p->rate));
    readPos_ = frame * p->channels;
    scrubbing_ = scrubbing;
    playing_ = true;
    output_.Play();
    return true;
}

bool AudioSampler::Play(const Logic::NodeBase& node, bool scrubbing) {
    playNode_ = &node;
    return Play(static_cast<double>(node.ToWorldTime(node.GetCurTime(), true)), scrubbing);
}

void AudioSampler::Stop() {
    playing_ = false;
    scrubbing_ = false;
    output_.Pause();
    ClearLevels();
}

void AudioSampler::ResetToZero() {
    Stop();
    readPos_ = 0;
}

void AudioSampler::Release() {
    Stop();
    output_.Close();
    ClearBuffer();
}

void AudioSampler::OnAudioRead(float* data, int count) {
    std::fill(data, data + count, 0.0f);
    if (!playing_.load() && !scrubbing_.load()) return;
    auto p = project_.load();
    if (!p || !p->source) return;
    const std::int64_t length = p->Length();
    const int packLen = std::max(p->channels, packLen_.load());
    std::int64_t pos = readPos_.load();
    int done = 0;
    while (done < count) {
        int len = std::min(packLen, count - done);
        if (pos < length) {
            int live = static_cast<int>(std::min<std::int64_t>(len, length - pos));
            audioPack_.resize(static_cast<size_t>(live));
            PullAudioPack(*p->source, pos, live, audioPack_.data());
            std::copy(audioPack_.begin(), audioPack_.end(), data + done);
            float l = 0.0f, r = 0.0f;
            for (int i = 0; i < live; ++i) {
                // Channel from the stream position, so a pack cut mid-frame keeps L and R apart.
                bool right = p->channels > 1 && ((pos + i) % p->channels) == 1;
                float a = std::fabs(audioPack_[static_cast<size_t>(i)]);
                if (right) r = std::max(r, a);
                else l = std::max(l, a);
            }
            if (p->channels == 1) r = l;
            std::lock_guard lock(levelMutex_);
            levelLeft_ = l;
            levelRight_ = r;
            levelFresh_ = true;
        }
        pos += len;
        done += len;
    }
    readPos_ = pos;
}

} // namespace Quorvel::Logic
