#pragma once
// Audio visualiser: the asset's shader draws the project audio of the layer's frame, either the 31
// bands ("_bands", the Spectrum source) or a one-pixel-high texture of the visualiser's own
// log-spaced, smoothed bands or of the raw samples ("_audio_sampler", the Sample source). Assets
// with "_speed_settings" use the newer smoothing.
#include "props/effects/AssetEffect.h"

#include <vector>

namespace Quorvel::Data {
class DataEffect;
}
namespace Quorvel::Logic {
struct SpectrumBuf;
}

namespace Quorvel::AE {

class AEAudioVisualizer : public AssetEffect {
public:
    enum class ESource { Spectrum = 0, Sample = 1 };

    static float GetBandWidth(int spectrumLen, int samplingRate);
    static int freqToIndex(int freq, int spectrumLen, int samplingRate);

    ESource Source() const { return ClassValue("Source", 0.0f) > 0.0f ? ESource::Sample : ESource::Spectrum; }

    void Init(Data::NData* data) override;
    void ResetForPlaying() override { ResetBandBuffer(true); }
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview) override;

    // Makes the band arrays at the current band count (dropping them first with force).
    void ResetBandBuffer(bool force);
    bool UpdateBands(const Logic::SpectrumBuf& buf, float height, float decrease, float acc);
    bool UpdateBandsNew(const Logic::SpectrumBuf& buf, float height);
    const std::vector<float>& Bands() const { return bands_; }
    const std::vector<float>& SmoothedBands() const { return bandsBuffer_; }
    int CurFrame() const { return curFrame_; }

private:
    void RenderNew(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                   const Engine::RenderTargetIdentifier& target);
    // The visualiser's own bands of the buffer's spectrum into bands_; false without a host.
    bool ComputeBands(const Logic::SpectrumBuf& buf, float height);
    float SampleRange() const;

    Data::DataEffect* de_ = nullptr;
    std::vector<float> bands_, bandsSmooth_, decreaseBuffer_, bandsBuffer_;
    std::vector<int> lastHighFrame_, lastLowFrame_;
    int curFrame_ = 0;
};

} // namespace Quorvel::AE
