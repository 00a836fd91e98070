#pragma once
// Onset detection by spectral flux: the positive change of the magnitude spectrum from one window
// to the next, compared with a moving average of the flux scaled by a multiplier. Windows whose
// flux stands above that threshold and above both neighbours' are onsets.
#include <vector>

namespace Quorvel::Logic {

struct SpectralFluxInfo {
    float time = 0.0f; // start of the window, seconds
    float spectralFlux = 0.0f;
    float threshold = 0.0f;
    float prunedSpectralFlux = 0.0f; // flux above the threshold, else 0
    bool isPeak = false;
};

class SpectralFluxAnalyzer {
public:
    // Windows on each side of a window that form its threshold average.
    static constexpr int kThresholdHalfWindow = 10;

    explicit SpectralFluxAnalyzer(float thresholdMultiplier) : multiplier_(thresholdMultiplier) {}

    // Adds the magnitude spectrum of the next window, which starts at `time` seconds.
    void AnalyzeSpectrum(const std::vector<float>& magnitudes, float time);
    // Computes thresholds, pruned flux and peaks over every window added so far.
    const std::vector<SpectralFluxInfo>& Finish();

    const std::vector<SpectralFluxInfo>& Samples() const { return samples_; }

private:
    float multiplier_;
    std::vector<float> previous_;
    std::vector<SpectralFluxInfo> samples_;
};

} // namespace Quorvel::Logic
