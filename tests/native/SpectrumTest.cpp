/*
 * Checks the spectrum calls of the native library: init makes a handle, run turns one block of
 * interleaved float samples into a row of magnitudes, free releases it. Synthetic sine tones go
 * in, so the position and height of the peak can be worked out beforehand. The last test covers
 * settings that yield no handle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "NativeFixtures.h"
#include "media/native/QVNative.h"

using namespace QvTest;

namespace {

// Every channel gets the same sample, interleaved. The 0.3 rad phase keeps the wave from starting
// at zero.
std::vector<float> Tone(double hz, double amplitude, int count, int channels, int rate) {
    std::vector<float> v(size_t(count) * channels);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c)
            v[size_t(i) * channels + c] = float(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate + 0.3));
    return v;
}

} // namespace

TEST(Spectrum, APureTonePeaksAtItsFrequency) {
    // The context the audio sampler makes: 10 bits, mono, Blackman, 44.1 kHz, band 20..2000 Hz.
    qv_spectrum* s = qv_spectrum_init(10, 1, 3, 44100, 20.0f, 2000.0f);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(qv_spectrum_size(s), 1024);
    const double step = 1980.0 / 1023.0;
    for (double hz : {110.0, 440.0, 1000.0, 1800.0}) {
        const std::vector<float> in = Tone(hz, 0.8, 1024, 1, 44100);
        std::vector<float> out(1024);
        ASSERT_EQ(qv_spectrum_run(s, in.data(), out.data()), 1);
        const auto peak = std::max_element(out.begin(), out.end());
        // The 1024 outputs spread evenly over 20..2000 Hz, both ends included, hence 1023 steps of
        // about 1.94 Hz: 440 Hz belongs at 420 / 1.94 = index 217.
        const double expected = (hz - 20.0) / step;
        EXPECT_NEAR(double(peak - out.begin()), expected, 2.0) << hz << " Hz";
        EXPECT_NEAR(*peak, 0.8f, 0.08f) << hz << " Hz";
        // Far from the tone the spectrum is quiet.
        const int far = int(expected) > 512 ? 0 : 1023;
        // Only 1800 Hz (index 919) is checked at index 0; the lower tones are checked at 1023.
        EXPECT_LT(out[size_t(far)], 0.01f) << hz << " Hz";
    }
    qv_spectrum_free(s);
}

TEST(Spectrum, ChannelsAreMixedAndSilenceIsZero) {
    qv_spectrum* s = qv_spectrum_init(10, 2, 1, 48000, 20.0f, 2000.0f);
    ASSERT_NE(s, nullptr);
    std::vector<float> in = Tone(600.0, 0.5, 1024, 2, 48000);
    for (size_t i = 1; i < in.size(); i += 2) in[i] = 0.0f; // right silent: the mix halves the tone
    std::vector<float> out(1024);
    ASSERT_EQ(qv_spectrum_run(s, in.data(), out.data()), 1);
    EXPECT_NEAR(*std::max_element(out.begin(), out.end()), 0.25f, 0.03f);
    // The same handle runs again, so an exact zero also shows that nothing of the tone is carried
    // over.
    std::fill(in.begin(), in.end(), 0.0f);
    ASSERT_EQ(qv_spectrum_run(s, in.data(), out.data()), 1);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
    qv_spectrum_free(s);
}

TEST(Spectrum, UnusableSettingsAreRefused) {
    struct Case {
        int bits, channels, window, rate;
        float fmin, fmax;
    };
    // Each case spoils one setting of an otherwise usable set; the last swaps the band's ends.
    for (const Case& c :
         {Case{3, 1, 3, 44100, 20, 2000}, Case{17, 1, 3, 44100, 20, 2000}, Case{10, 0, 3, 44100, 20, 2000},
          Case{10, 1, 4, 44100, 20, 2000}, Case{10, 1, 3, 0, 20, 2000}, Case{10, 1, 3, 44100, 2000, 20}}) {
        // A new capture per case, so an earlier case's line can't satisfy the check.
        LogCapture log;
        EXPECT_EQ(qv_spectrum_init(c.bits, c.channels, c.window, c.rate, c.fmin, c.fmax), nullptr);
        EXPECT_TRUE(log.Contains("spectrum: unusable settings"));
    }
    EXPECT_EQ(qv_spectrum_run(nullptr, nullptr, nullptr), 0);
}
