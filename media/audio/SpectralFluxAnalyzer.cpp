#include "media/audio/SpectralFluxAnalyzer.h"

#include <algorithm>

namespace Quorvel::Logic {

void SpectralFluxAnalyzer::AnalyzeSpectrum(const std::vector<float>& magnitudes, float time) {
    float flux = 0.0f;
    // The first window has nothing to rise from: its flux is 0, so a sound that is already
    // playing at the start is not taken for an onset.
    if (previous_.size() == magnitudes.size()) {
        for (size_t k = 0; k < magnitudes.size(); ++k) flux += std::max(0.0f, magnitudes[k] - previous_[k]);
    }
    previous_ = magnitudes;
    SpectralFluxInfo info;
    info.time = time;
    info.spectralFlux = flux;
    samples_.push_back(info);
}

const std::vector<SpectralFluxInfo>& SpectralFluxAnalyzer::Finish() {
    const int n = static_cast<int>(samples_.size());
    for (int i = 0; i < n; ++i) {
        int lo = std::max(0, i - kThresholdHalfWindow);
        int hi = std::min(n - 1, i + kThresholdHalfWindow);
        float sum = 0.0f;
        for (int j = lo; j <= hi; ++j) sum += samples_[static_cast<size_t>(j)].spectralFlux;
        auto& s = samples_[static_cast<size_t>(i)];
        s.threshold = sum / static_cast<float>(hi - lo + 1) * multiplier_;
        s.prunedSpectralFlux = std::max(0.0f, s.spectralFlux - s.threshold);
    }
    for (int i = 0; i < n; ++i) {
        auto& s = samples_[static_cast<size_t>(i)];
        float before = i > 0 ? samples_[static_cast<size_t>(i - 1)].prunedSpectralFlux : 0.0f;
        float after = i + 1 < n ? samples_[static_cast<size_t>(i + 1)].prunedSpectralFlux : 0.0f;
        s.isPeak = s.prunedSpectralFlux > 0.0f && s.prunedSpectralFlux > before && s.prunedSpectralFlux >= after;
    }
    return samples_;
}

} // namespace Quorvel::Logic
