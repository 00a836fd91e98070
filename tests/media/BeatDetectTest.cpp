#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "media/QVAssetAudio.h"

using Quorvel::Native::QVAssetAudio;

namespace {
// Stereo clicks: 10 ms bursts of noise-like tone every `period` seconds, starting at `first`.
std::vector<float> ClickTrack(double seconds, double first, double period, int rate = 44100) {
    size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<float> pcm(frames * 2, 0.0f);
    for (double t = first; t < seconds; t += period) {
        size_t start = static_cast<size_t>(t * rate);
        for (size_t i = 0; i < static_cast<size_t>(0.01 * rate) && start + i < frames; ++i) {
            float v = 0.9f * static_cast<float>(std::sin(0.7 * static_cast<double>(i)) *
                                                std::sin(0.031 * static_cast<double>(i * i)));
            pcm[(start + i) * 2] = v;
            pcm[(start + i) * 2 + 1] = v;
        }
    }
    return pcm;
}
std::vector<float> PeakTimes(const std::vector<Quorvel::Logic::SpectralFluxInfo>& info) {
    std::vector<float> t;
    for (auto& s : info)
        if (s.isPeak) t.push_back(s.time);
    return t;
}
} // namespace

TEST(BeatDetect, FindsEveryClickOfAClickTrack) {
    auto pcm = ClickTrack(4.0, 0.25, 0.5);
    auto info = QVAssetAudio::AnalyzeBeats(pcm, 2, 44100, 0.0f);
    ASSERT_EQ(info.size(), pcm.size() / 2 / 1024) << "one record per whole window";
    EXPECT_FLOAT_EQ(info[1].time, 1024.0f / 44100.0f);
    auto peaks = PeakTimes(info);
    ASSERT_EQ(peaks.size(), 8u);
    for (size_t i = 0; i < peaks.size(); ++i)
        EXPECT_NEAR(peaks[i], 0.25 + 0.5 * static_cast<double>(i), 2.0 * 1024 / 44100) << i;
    for (auto& s : info) {
        EXPECT_GE(s.prunedSpectralFlux, 0.0f);
        if (s.isPeak) {
            EXPECT_GT(s.spectralFlux, s.threshold);
        }
    }
}

TEST(BeatDetect, ThresholdIsClampedAndRaisesTheMultiplier) {
    auto pcm = ClickTrack(2.0, 0.25, 0.5);
    auto low = QVAssetAudio::AnalyzeBeats(pcm, 2, 44100, -3.0f);
    auto zero = QVAssetAudio::AnalyzeBeats(pcm, 2, 44100, 0.0f);
    auto high = QVAssetAudio::AnalyzeBeats(pcm, 2, 44100, 1.0f);
    auto capped = QVAssetAudio::AnalyzeBeats(pcm, 2, 44100, 7.0f);
    ASSERT_EQ(low.size(), zero.size());
    for (size_t i = 0; i < zero.size(); ++i) {
        EXPECT_FLOAT_EQ(low[i].threshold, zero[i].threshold);
        EXPECT_NEAR(high[i].threshold, zero[i].threshold / 1.5f * 3.5f, 1e-5f * (1.0f + high[i].threshold));
        EXPECT_FLOAT_EQ(capped[i].threshold, high[i].threshold);
    }
}

TEST(BeatDetect, SilenceAndShortInputGiveNoPeaks) {
    EXPECT_TRUE(QVAssetAudio::AnalyzeBeats(std::vector<float>(1023 * 2, 0.5f), 2, 44100, 0.5f).empty());
    auto silent = QVAssetAudio::AnalyzeBeats(std::vector<float>(44100 * 2, 0.0f), 2, 44100, 0.5f);
    EXPECT_TRUE(PeakTimes(silent).empty());
}
