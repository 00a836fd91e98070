#include "media/audio/AudioBandProcessor.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Logic {

const std::array<float, kBandCount>& AudioBandProcessor::CentreFrequencies() {
    static const std::array<float, kBandCount> centres = {20,   25,   31.5f, 40,    50,    63,    80,   100,
                                                          125,  160,  200,   250,   315,   400,   500,  630,
                                                          800,  1000, 1250,  1600,  2000,  2500,  3150, 4000,
                                                          5000, 6300, 8000,  10000, 12500, 16000, 20000};
    return centres;
}

AudioBandProcessor::AudioBandProcessor(int sampleCount, int sampleRate)
    : sampleCount_(sampleCount), sampleRate_(sampleRate), fft_(sampleCount),
      window_(Native::RealFft::Hann(sampleCount)) {
    const int lastBin = sampleCount / 2;
    const float binHz = static_cast<float>(sampleRate) / static_cast<float>(sampleCount);
    const float halfBand = std::pow(2.0f, 1.0f / 6.0f);
    for (int b = 0; b < kBandCount; ++b) {
        float fc = CentreFrequencies()[static_cast<size_t>(b)];
        int lo = static_cast<int>(std::ceil(fc / halfBand / binHz));
        int hi = static_cast<int>(std::floor(fc * halfBand / binHz));
        if (hi < lo) lo = hi = static_cast<int>(std::nearbyint(fc / binHz)); // narrower than one bin
        bins_[static_cast<size_t>(b)] = {std::clamp(lo, 0, lastBin), std::clamp(hi, 0, lastBin)};
    }
}

std::array<float, kBandCount> AudioBandProcessor::Analyse(const float* samples) {
    std::array<float, kBandCount> peaks{};
    if (!fft_.IsValid() || !samples) return peaks;
    fft_.Magnitudes(samples, window_, magnitudes_);
    for (int b = 0; b < kBandCount; ++b) {
        auto [lo, hi] = bins_[static_cast<size_t>(b)];
        float peak = 0.0f;
        for (int k = lo; k <= hi; ++k) peak = std::max(peak, magnitudes_[static_cast<size_t>(k)]);
        peaks[static_cast<size_t>(b)] = peak;
    }
    return peaks;
}

float AudioBandProcessor::Squash(float magnitude, float range) {
    if (!(range > 1e-6f)) range = 1e-6f;
    if (!(magnitude > 0.0f)) return 0.0f;
    return 2.0f / (1.0f + std::exp(-magnitude / range)) - 1.0f;
}

} // namespace Quorvel::Logic
