/*
 * Feeds the audio of the layer's frame to the asset's shader as globals, then blits the layer
 * through its material. Assets with speed settings go through RenderNew, the others stay in
 * Render; in both, the Spectrum source passes the sampler's bands on as an array. For the Sample
 * source the bands can be computed here, smoothed in bandsBuffer_ and turned into a texture. That
 * smoothing carries state from call to call, so its result depends on the frames drawn before, and
 * ResetForPlaying forces a reset of it. When the sampler gives no data the source is copied.
 */
#include "props/effects/AEAudioVisualizer.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Easing.h"
#include "engine/base/Numbers.h"
#include "media/audio/AudioSampler.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/ParamServices.h"
#include "props/effects/AEParamRead.h"
#include "props/effects/EffectAudioFrame.h"
#include "props/effects/EffectServices.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::AE {

namespace {
constexpr int kSpectrumLen = 1024;
constexpr float kBandRatio = 1.035f;
int Trunc(float v) { return Engine::SaturateToInt<int>(std::trunc(v)); }
// Frames elapsed over the smoothing time as an eased fraction; a time that is not positive
// (speed 0, negative or not a number) never moves the band.
float EasedFraction(int frames, float t) {
    if (!(t > 0.0f)) return 0.0f;
    const float x = std::clamp(static_cast<float>(frames) / t, 0.0f, 1.0f);
    return std::clamp(Easing::Get(0.0f, 1.0f, x, EInterpolation::Sine, EEasing::InOut, 0.25f, 0.0f), 0.0f, 1.0f);
}
} // namespace

float AEAudioVisualizer::GetBandWidth(int spectrumLen, int samplingRate) {
    // This comes to the rate over the length, in hertz per bin: 48000 Hz and 1024 give 46.875.
    return 2.0f / static_cast<float>(spectrumLen) * static_cast<float>(samplingRate) / 2.0f;
}

// Frequencies within half a bin of either end are pinned to the first or last index. At 48000 Hz
// and 1024, anything below 23.4 gives 0, above 23976.6 gives 511, and 1000 gives 21.33, rounded to
// 21.
int AEAudioVisualizer::freqToIndex(int freq, int spectrumLen, int samplingRate) {
    const float half = GetBandWidth(spectrumLen, samplingRate) / 2.0f;
    if (static_cast<float>(freq) < half) return 0;
    if (static_cast<float>(freq) > static_cast<float>(samplingRate / 2) - half) return spectrumLen / 2 - 1;
    return Engine::RoundToInt(static_cast<float>(freq) / static_cast<float>(samplingRate) *
                              static_cast<float>(spectrumLen));
}

void AEAudioVisualizer::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

// Does nothing without a band count parameter, even when forced. Otherwise each pair of arrays is
// rebuilt at zero only if its size is off, so an unforced call at the same count keeps the levels
// and just restarts the frame counter.
void AEAudioVisualizer::ResetBandBuffer(bool force) {
    if (!de_ || !ParamRead::Has(de_, "_bands_settings/_bands_count")) return;
    if (force) {
        bands_.clear(), bandsSmooth_.clear(), decreaseBuffer_.clear(), bandsBuffer_.clear();
        lastHighFrame_.clear(), lastLowFrame_.clear();
    }
    // A count below one (an expression can give one) still makes one band.
    const size_t n = static_cast<size_t>(std::max(Trunc(ParamRead::Float(de_, "_bands_settings/_bands_count")), 1));
    if (bands_.size() != n || bandsSmooth_.size() != n) bands_.assign(n, 0.0f), bandsSmooth_.assign(n, 0.0f);
    if (decreaseBuffer_.size() != n || bandsBuffer_.size() != n)
        decreaseBuffer_.assign(n, 0.0f), bandsBuffer_.assign(n, 0.0f);
    if (lastHighFrame_.size() != n || lastLowFrame_.size() != n)
        lastHighFrame_.assign(n, 0), lastLowFrame_.assign(n, 0);
    curFrame_ = 0;
}

// Cuts the spectrum into n bands whose edges grow by kBandRatio up to about half the sample rate,
// and stores the scaled mean of each. UpdateBands and UpdateBandsNew call it first, so it also
// brings the arrays to a band count that changed since the last call.
bool AEAudioVisualizer::ComputeBands(const Logic::SpectrumBuf& buf, float height) {
    if (!de_) return false;
    const int n = std::max(Trunc(ParamRead::Float(de_, "_bands_settings/_bands_count")), 1);
    if (static_cast<int>(bands_.size()) != n || static_cast<int>(bandsBuffer_.size()) != n ||
        static_cast<int>(lastLowFrame_.size()) != n)
        ResetBandBuffer(false);
    // The sizes still differ when the reset found no count parameter; the loop below would then
    // index past the arrays.
    if (static_cast<int>(bands_.size()) != n) return false;
    const int rate = Config::AudioSampleRate;
    const int len = static_cast<int>(buf.spectrum.size());
    int base = 0;
    for (int i = 0; i < n; ++i) {
        const int fl = Trunc(static_cast<float>(rate / 2) / std::pow(kBandRatio, static_cast<float>(n - i))) - 1;
        const int fh = Trunc(static_cast<float>(rate / 2) / std::pow(kBandRatio, static_cast<float>(n - 1 - i))) - 1;
        const int lo = freqToIndex(fl, kSpectrumLen, rate), hi = freqToIndex(fh, kSpectrumLen, rate);
        if (i == 0) base = lo;
        // Subtracting base moves the first band to the bottom, and the floor of i + 2 rises by one
        // bin per band, which keeps narrow low bands from sharing one bin. At 48000 Hz and 64
        // bands, band 0 has lo 57 and hi 59, giving 0 and 1, and both are lifted to 2.
        int start = std::max(lo - base, i + 2), end = std::max(hi - base - 1, i + 2);
        start = std::min(start, end);
        if (i == n - 1) end = 511;
        end = std::min(end, len - 1);
        float sum = 0.0f;
        for (int k = std::max(start, 0); k <= end; ++k) sum += buf.spectrum[static_cast<size_t>(k)];
        // A spectrum too short for this band leaves count at zero or below, and the band becomes 0
        // instead of a division by zero.
        const int count = end - start + 1;
        bands_[static_cast<size_t>(i)] = count > 0 ? sum / static_cast<float>(count) * 0.01f * height : 0.0f;
    }
    return true;
}

bool AEAudioVisualizer::UpdateBands(const Logic::SpectrumBuf& buf, float height, float decrease, float acc) {
    if (!ComputeBands(buf, height)) return false;
    // Scales the fall to a 30 FPS base: at 60 FPS this is 2, so a decrease of 0.02 starts at 0.01
    // per call.
    const float perFrame = ProjectConfig::Instance().FPS() / 30.0f;
    for (size_t j = 0; j < bands_.size(); ++j) {
        float& s = bandsBuffer_[j];
        float& step = decreaseBuffer_[j];
        // A rising band is followed at once and rearms the fall. While the band stays lower, the
        // step is multiplied by acc at each call, so with 1.2 a step of 0.01 is 0.012 at the next.
        if (bands_[j] > s) s = bands_[j], step = decrease / perFrame;
        if (s > bands_[j]) {
            s -= step;
            step *= acc;
            if (s < 0.0f) s = 0.0f;
        }
    }
    bandsSmooth_ = bandsBuffer_;
    return true;
}

bool AEAudioVisualizer::UpdateBandsNew(const Logic::SpectrumBuf& buf, float height) {
    using namespace ParamRead;
    if (!ComputeBands(buf, height)) return false;
    const int mode = Trunc(Float(de_, "_speed_settings/_mode"));
    const float speed = Float(de_, "_speed_settings/_speed"), fall = Float(de_, "_speed_settings/_band_decrease");
    // Counted after ComputeBands, which may reset it to 0, and in calls rather than project
    // frames.
    ++curFrame_;
    const float perFrame = ProjectConfig::Instance().FPS() / 30.0f;
    // Length of the easing in calls: a speed of 0.1 gives 10 at 30 FPS and 20 at 60 FPS.
    const float t = perFrame / speed;
    for (size_t j = 0; j < bands_.size(); ++j) {
        float& s = bandsBuffer_[j];
        float& step = decreaseBuffer_[j];
        if (bands_[j] > s) {
            // Marks the last call in which the band was above its smoothed level. The falling
            // branch counts its easing from here, just as the rise counts from lastHighFrame_, so
            // the first call after a change of direction is 1 call in.
            lastLowFrame_[j] = curFrame_;
            step = fall / perFrame;
            if (mode == 0) s = bands_[j];
            else s += (bands_[j] - s) * EasedFraction(curFrame_ - lastHighFrame_[j], t);
        } else {
            lastHighFrame_[j] = curFrame_;
            if (mode == 0) {
                s -= step;
                step *= 1.2f;
                if (s < 0.0f) s = 0.0f;
            } else {
                // Eases towards zero, not towards the band; once the level is below the band, the
                // next call takes the rising branch.
                s -= s * EasedFraction(curFrame_ - lastLowFrame_[j], t);
            }
        }
    }
    bandsSmooth_ = bandsBuffer_;
    return true;
}

float AEAudioVisualizer::SampleRange() const {
    using namespace ParamRead;
    return Has(de_, "_range") ? Float(de_, "_range") : 1.0f - Float(de_, "_intensity");
}

void AEAudioVisualizer::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                               const Engine::RenderTargetIdentifier& target, bool) {
    using namespace ParamRead;
    if (Has(de_, "_speed_settings")) {
        RenderNew(cmd, source, target);
        return;
    }
    auto* sampler = EffectServices::Sampler();
    const int frame = EffectAudioFrame::Frame(de_, 0.05f);
    if (Source() == ESource::Sample) {
        auto buf = sampler ? sampler->GetSpectrumData("audio_visualizer_sampler", frame, 0.02f, 1.2f, 1.0f)
                           : std::nullopt;
        if (!buf) {
            cmd.Blit(source, target);
            return;
        }
        std::shared_ptr<Engine::Texture2D> tex;
        if (Has(de_, "_bands_settings/_band_decrease")) {
            UpdateBands(*buf, 1.0f, Float(de_, "_bands_settings/_band_decrease"), 1.2f);
            tex = sampler->GetCurSampleTexture(SampleRange(), &bandsBuffer_);
        } else {
            tex = sampler->GetCurSampleTexture(Float(de_, "_range"));
        }
        if (tex) cmd.SetGlobalTexture("_audio_sampler", tex);
    } else {
        auto buf = sampler
                       ? sampler->GetSpectrumData("audio_visualizer", frame, Float(de_, "_band_smooth/_band_decrease"),
                                                  Float(de_, "_band_smooth/_band_decrease_acc"),
                                                  Float(de_, "_band_range_scale", 1.0f))
                       : std::nullopt;
        if (!buf) {
            cmd.Blit(source, target);
            return;
        }
        const auto& b = Float(de_, "_band_smooth/_enable") > 0.0f ? buf->bandBuffer : buf->bands;
        cmd.SetGlobalFloatArray("_bands", std::vector<float>(b.begin(), b.end()));
    }
    cmd.Blit(source, target, Mat());
}

void AEAudioVisualizer::RenderNew(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                                  const Engine::RenderTargetIdentifier& target) {
    using namespace ParamRead;
    auto* sampler = EffectServices::Sampler();
    const int frame = EffectAudioFrame::Frame(de_, 0.06f);
    if (Source() == ESource::Sample) {
        const auto& root = OpenProject::Current().Root;
        auto buf = sampler ? sampler->CheckGetSpectrumBuf(frame, root ? root->GetTotalFrame() : 0) : std::nullopt;
        if (!buf) {
            cmd.Blit(source, target);
            return;
        }
        // Must come before the texture is made, since the texture is given bandsBuffer_.
        UpdateBandsNew(*buf, 1.0f);
        if (auto tex = sampler->GetCurSampleTexture(SampleRange(), &bandsBuffer_))
            cmd.SetGlobalTexture("_audio_sampler", tex);
    } else {
        auto buf = sampler ? sampler->GetSpectrumDataNew("audio_visualizer", frame,
                                                         Trunc(Float(de_, "_speed_settings/_mode")),
                                                         Float(de_, "_speed_settings/_band_decrease"),
                                                         Float(de_, "_speed_settings/_speed"),
                                                         Float(de_, "_band_range_scale", 1.0f))
                           : std::nullopt;
        if (!buf) {
            cmd.Blit(source, target);
            return;
        }
        cmd.SetGlobalFloatArray("_bands", std::vector<float>(buf->bandBuffer.begin(), buf->bandBuffer.end()));
    }
    cmd.Blit(source, target, Mat());
}

void AEAudioVisualizer::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                                        const std::shared_ptr<Engine::RenderTexture>& preview) {
    using Renderer::RenderManager;
    RenderManager::BeginRender();
    const auto& checker = Data::ParamServices::Get().Tree.Checker;
    std::shared_ptr<Engine::Texture> shown = checker ? checker() : nullptr;
    if (!shown) shown = source;
    auto cmd = RenderManager::SharedCommandBuffer;
    if (cmd && shown && preview) {
        cmd->SetGlobalTexture("_SourceTex", shown);
        cmd->SetGlobalVector("_viewport_ratio", glm::vec4(1.0f, 1.0f, 0.0f, 0.0f));
        // Random bands take the place of the audio, as the preview asks no sampler.
        if (Source() == ESource::Spectrum) cmd->SetGlobalFloatArray("_bands", EffectAudioFrame::RandomBands());
        if (de_) de_->SetShader(shown, *cmd);
        cmd->Blit(shown, preview, Mat(), 0);
    }
    RenderManager::EndRender();
}

} // namespace Quorvel::AE
