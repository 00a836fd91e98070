#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "MediaTestSupport.h"
#include "media/audio/AudioBandProcessor.h"
#include "media/audio/AudioSampler.h"
#include "media/audio/BandSmoothing.h"

using namespace Quorvel::Logic;

namespace {
int Loudest(const std::array<float, kBandCount>& bands) {
    return static_cast<int>(std::max_element(bands.begin(), bands.end()) - bands.begin());
}
std::array<float, kBandCount> Filled(float v) {
    std::array<float, kBandCount> a{};
    a.fill(v);
    return a;
}
} // namespace

TEST(AudioBandProcessor, AToneLandsInItsThirdOctaveBand) {
    struct Case {
        double hz;
        int band;
    };
    // Below about 200 Hz a 1024-sample block is too short to tell third octaves apart.
    const Case cases[] = {{250, 11}, {440, 13}, {1000, 17}, {5000, 24}, {12500, 28}};
    AudioBandProcessor proc(1024, 44100);
    for (const auto& c : cases) {
        std::vector<float> block(1024);
        auto sine = QvTest::Sine(c.hz, 0.8f);
        for (int i = 0; i < 1024; ++i) block[static_cast<size_t>(i)] = sine(i, 0);
        auto peaks = proc.Analyse(block.data());
        EXPECT_EQ(Loudest(peaks), c.band) << c.hz << " Hz";
        EXPECT_NEAR(peaks[static_cast<size_t>(c.band)], 0.8f, 0.25f) << c.hz << " Hz";
    }
}

TEST(AudioBandProcessor, BandsCoverTheSpectrumInOrderAndSilenceSquashesToZero) {
    AudioBandProcessor proc(1024, 44100);
    for (int b = 1; b < kBandCount; ++b) EXPECT_GE(proc.BandBins(b).first, proc.BandBins(b - 1).first);
    EXPECT_LE(proc.BandBins(kBandCount - 1).second, 512);
    EXPECT_EQ(AudioBandProcessor::Squash(0.0f, 1.0f), 0.0f);
    EXPECT_GT(AudioBandProcessor::Squash(0.5f, 0.1f), AudioBandProcessor::Squash(0.5f, 1.0f))
        << "a smaller range saturates sooner";
    EXPECT_LT(AudioBandProcessor::Squash(100.0f, 1.0f), 1.0001f);
    EXPECT_EQ(AudioBandProcessor::Squash(std::nanf(""), 1.0f), 0.0f);
}

TEST(BandSmoothing, RisingJumpsFallingDecaysWithAcceleratingStepNeverBelowZero) {
    BandSmoothing s;
    const float fps = 60.0f; // fall step = decrease / (60 / 30) = decrease / 2
    s.StepDecay(0, Filled(0.5f), 0.1f, 2.0f, fps);
    EXPECT_FLOAT_EQ(s.Values()[3], 0.5f);
    s.StepDecay(1, Filled(0.0f), 0.1f, 2.0f, fps);
    EXPECT_FLOAT_EQ(s.Values()[3], 0.45f);
    s.StepDecay(1, Filled(0.0f), 0.1f, 2.0f, fps); // same frame: no second step
    EXPECT_FLOAT_EQ(s.Values()[3], 0.45f);
    s.StepDecay(2, Filled(0.0f), 0.1f, 2.0f, fps);
    EXPECT_FLOAT_EQ(s.Values()[3], 0.35f);
    s.StepDecay(3, Filled(0.0f), 0.1f, 2.0f, fps);
    EXPECT_NEAR(s.Values()[3], 0.15f, 1e-6f);
    s.StepDecay(4, Filled(0.0f), 0.1f, 2.0f, fps);
    EXPECT_FLOAT_EQ(s.Values()[3], 0.0f);
    s.StepDecay(5, Filled(0.3f), 0.1f, 2.0f, fps);
    EXPECT_FLOAT_EQ(s.Values()[3], 0.3f) << "a rise jumps and resets the step";
    s.StepDecay(6, Filled(0.0f), 0.1f, 2.0f, fps);
    EXPECT_FLOAT_EQ(s.Values()[3], 0.25f);
}

TEST(BandSmoothing, NewSmoothingRestartsWhenTheFrameGoesBackAndEasesOverItsDuration) {
    BandSmoothing s;
    // Mode 1 at 30 fps with speed 0.25: a rise takes (30 / 30) / 0.25 = 4 frames.
    s.StepNew(10, Filled(0.0f), 1, 0.1f, 0.25f, 30.0f);
    std::vector<float> rise;
    for (int f = 11; f <= 14; ++f) {
        s.StepNew(f, Filled(1.0f), 1, 0.1f, 0.25f, 30.0f);
        rise.push_back(s.Values()[0]);
    }
    EXPECT_NEAR(rise[0], 0.1464f, 1e-3f); // sine in-out at 1/4
    EXPECT_NEAR(rise[1], 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(rise[3], 1.0f);
    s.StepNew(15, Filled(0.2f), 1, 0.1f, 0.25f, 30.0f);
    EXPECT_LT(s.Values()[0], 1.0f) << "falling eases toward 0";
    s.StepNew(3, Filled(0.0f), 1, 0.1f, 0.25f, 30.0f);
    EXPECT_FLOAT_EQ(s.Values()[0], 0.0f) << "going back restarts the state";

    BandSmoothing steps; // mode 0: fall step x 1.2 after each fall
    steps.StepNew(0, Filled(1.0f), 0, 0.1f, 1.0f, 30.0f);
    steps.StepNew(1, Filled(0.0f), 0, 0.1f, 1.0f, 30.0f);
    steps.StepNew(2, Filled(0.0f), 0, 0.1f, 1.0f, 30.0f);
    EXPECT_NEAR(steps.Values()[0], 1.0f - 0.1f - 0.12f, 1e-6f);
}

TEST(AudioSampler, SpectrumDataFollowsTheMixOfTheAskedFrame) {
    AudioSampler sampler;
    // 0..1 s: 1 kHz; 1..2 s: 250 Hz.
    auto source = std::make_shared<QvTest::FunctionSource>(2, [](std::int64_t frame, int) {
        double hz = frame < 44100 ? 1000.0 : 250.0;
        return 0.8f * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(frame) / 44100.0));
    });
    sampler.SetProject(source, 2.0f, 30.0f);
    EXPECT_FALSE(sampler.GetSpectrumData("p", 5, 0.1f, 1.2f, 1.0f)) << "no sample buffer yet";
    sampler.InitSpectrumContext();

    auto early = sampler.GetSpectrumData("p", 5, 0.1f, 1.2f, 1.0f);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->spectrum.size(), 1024u);
    EXPECT_EQ(Loudest(early->bands), 17);
    EXPECT_EQ(early->bandBuffer, early->bands) << "first step jumps to the bands";
    auto late = sampler.GetSpectrumData("p", 40, 0.1f, 1.2f, 1.0f);
    ASSERT_TRUE(late);
    EXPECT_EQ(Loudest(late->bands), 11);
    EXPECT_LT(late->bandBuffer[17], early->bandBuffer[17]);
    EXPECT_GT(late->bandBuffer[17], 0.0f) << "the other state name decays, not cut";

    auto wide = sampler.GetSpectrumData("q", 40, 0.1f, 1.2f, 10.0f);
    EXPECT_LT(wide->bands[11], late->bands[11]) << "bands are recomputed at the asked range";
    EXPECT_EQ(wide->bandBuffer, wide->bands) << "a new name starts its own state";

    auto cached = sampler.CheckGetSpectrumBuf(40, 60);
    ASSERT_TRUE(cached);
    const std::vector<float> frame40 = sampler.CurrentSamples();
    sampler.CheckGetSpectrumBuf(5, 60);
    EXPECT_NE(sampler.CurrentSamples(), frame40);
    int pulls = source->preFilters;
    sampler.CheckGetSpectrumBuf(40, 60);
    EXPECT_EQ(source->preFilters, pulls) << "a frame is analysed once";
    EXPECT_EQ(sampler.CurrentSamples(), frame40) << "the asked frame's samples are the current ones";

    EXPECT_TRUE(sampler.GetSpectrumData("p", 58, 0.1f, 1.2f, 1.0f));
    EXPECT_FALSE(sampler.GetSpectrumData("p", 59, 0.1f, 1.2f, 1.0f)) << "last frame (total - 1)";
    EXPECT_FALSE(sampler.GetSpectrumData("p", -1, 0.1f, 1.2f, 1.0f));
    sampler.SetProject(nullptr, 0.0f, 30.0f);
    EXPECT_FALSE(sampler.GetSpectrumData("p", 5, 0.1f, 1.2f, 1.0f)) << "no mixed audio";
}

TEST(AudioSampler, SampleTextureIsALogisticGreyOfEachValue) {
    auto px = AudioSampler::SampleTexturePixels(0.5f, {0.0f, 100.0f, -100.0f});
    ASSERT_EQ(px.size(), 12u);
    EXPECT_EQ(px[0], 128);
    EXPECT_EQ(px[3], 128);
    EXPECT_EQ(px[4], 255);
    EXPECT_EQ(px[8], 0);

    AudioSampler sampler;
    EXPECT_FALSE(sampler.GetCurSampleTexture(1.0f)) << "no samples before the spectrum context";
    sampler.InitSpectrumContext();
    auto tex = sampler.GetCurSampleTexture(1.0f);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->Width(), 1024);
    EXPECT_EQ(tex->Height(), 1);
    std::vector<float> three = {0.0f, 100.0f, -100.0f};
    auto small = sampler.GetCurSampleTexture(0.5f, &three);
    EXPECT_EQ(small->Width(), 3);
    EXPECT_EQ(small->RawData(), px);
    std::vector<float> other = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(sampler.GetCurSampleTexture(0.5f, &other), small) << "same width reuses the texture";
}
