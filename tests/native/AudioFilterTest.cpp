/*
 * Runs interleaved stereo sound through a filter chain given as text and checks level, delay and
 * refusals. A filter is created for one chain, rate and channel count, fed packs in stream order,
 * may have its chain replaced midway, and is freed at the end. Pack lengths count single values,
 * not sample frames, so the filter has to keep left and right in order across pack borders.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "NativeFixtures.h"
#include "media/native/QVNative.h"

using namespace QvTest;

namespace {

// Left a 300 Hz tone, right a 5 kHz tone: easy to tell apart after any filter.
std::vector<float> TwoTones(int frames) {
    std::vector<float> v(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        v[size_t(i) * 2] = 0.5f * float(std::sin(2.0 * std::numbers::pi * 300.0 * i / 44100.0));
        v[size_t(i) * 2 + 1] = 0.25f * float(std::sin(2.0 * std::numbers::pi * 5000.0 * i / 44100.0));
    }
    return v;
}

// Feeds the input in the given pack lengths, repeating the list and shortening the last pack: 8000
// values in packs of 1024 are seven full ones and one of 832. Each call must return the count it
// was given. The list must hold lengths above zero, or the loop cannot advance.
std::vector<float> Process(qv_afilter* f, const std::vector<float>& in, const std::vector<int>& packs) {
    std::vector<float> out(in.size());
    size_t at = 0;
    for (size_t p = 0; at < in.size(); ++p) {
        const int count = int(std::min(in.size() - at, size_t(packs[p % packs.size()])));
        EXPECT_EQ(qv_afilter_process(f, in.data() + at, out.data() + at, count), count);
        at += size_t(count);
    }
    return out;
}

} // namespace

TEST(AudioFilter, PassThroughRunsOneSampleFrameBehind) {
    qv_afilter* f = qv_afilter_create("", 44100, 2);
    ASSERT_NE(f, nullptr);
    const std::vector<float> in = TwoTones(4000);
    const std::vector<float> out = Process(f, in, {1024});
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    // Two values are one sample frame, so output i is input i - 2, and the input's last frame has
    // not come out when the run ends.
    for (size_t i = 2; i < in.size(); ++i) ASSERT_FLOAT_EQ(out[i], in[i - 2]) << i;
    qv_afilter_free(f);
}

TEST(AudioFilter, OddPackLengthsGiveTheSameStreamAsEvenOnes) {
    const std::vector<float> in = TwoTones(20000);
    for (const char* chain : {"volume=0.5", "lowpass=f=1000", "highpass=f=1000,volume=2"}) {
        qv_afilter* even = qv_afilter_create(chain, 44100, 2);
        qv_afilter* odd = qv_afilter_create(chain, 44100, 2);
        ASSERT_NE(even, nullptr) << chain;
        ASSERT_NE(odd, nullptr) << chain;
        const std::vector<float> a = Process(even, in, {2940});
        // 367.5 values per meter pack at 30 fps: packs of 367 and 368, and some single values.
        const std::vector<float> b = Process(odd, in, {367, 368, 1, 3, 2941});
        // The first odd pack, 367 values, ends on a left sample, so the next starts with a right
        // one; both streams must still agree.
        for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-6) << chain << " at " << i;
        qv_afilter_free(even);
        qv_afilter_free(odd);
    }
}

TEST(AudioFilter, ChainsActPerChannelAndCanBeChanged) {
    qv_afilter* f = qv_afilter_create("lowpass=f=800", 44100, 2);
    ASSERT_NE(f, nullptr);
    const std::vector<float> in = TwoTones(44100);
    auto rms = [](const std::vector<float>& v, int channel) {
        double e = 0.0;
        // Skips 20000 values, 10000 sample frames or about 0.23 s, while the filter settles or a
        // new chain takes over. The number is even, so the channel is kept.
        for (size_t i = size_t(channel) + 20000; i < v.size(); i += 2) e += double(v[i]) * v[i];
        return std::sqrt(e / double((v.size() - 20000) / 2));
    };
    std::vector<float> out = Process(f, in, {2940});
    EXPECT_NEAR(rms(out, 0), 0.5 / std::sqrt(2.0), 0.05); // 300 Hz passes on the left
    EXPECT_LT(rms(out, 1), 0.02);                         // 5 kHz is gone on the right

    EXPECT_EQ(qv_afilter_set(f, "lowpass=f=800"), 1); // unchanged: kept
    EXPECT_EQ(qv_afilter_set(f, "volume=0"), 1);
    out = Process(f, in, {2940});
    EXPECT_LT(rms(out, 0), 1e-6);
    {
        LogCapture log;
        // A refused chain returns 0 and leaves volume=0 in force: the next run is silent, where
        // the low-pass would give about 0.35 on the left.
        EXPECT_EQ(qv_afilter_set(f, "nosuchfilter=3"), 0);
        EXPECT_TRUE(log.Contains("invalid chain")) << log.All();
    }
    out = Process(f, in, {2940}); // the previous chain stays
    EXPECT_LT(rms(out, 0), 1e-6);
    qv_afilter_free(f);
}

TEST(AudioFilter, BadChainsAndStreamsAreRefused) {
    struct Case {
        const char* chain;
        int rate, channels;
        const char* message;
    };
    // The quoted, escaped, labelled and @-suffixed spellings of amovie must be refused with the
    // same message as the plain name, so comparing the raw text would not be enough.
    const Case cases[] = {
        {"lowpass=f=", 44100, 2, "invalid chain"},
        {"nosuchfilter", 44100, 2, "invalid chain"},
        {"amovie=/etc/passwd", 44100, 2, "may not be used"},
        {"asendcmd=f=/etc/passwd,volume=1", 44100, 2, "may not be used"},
        {"volume=1,'amo''vie'=/etc/passwd", 44100, 2, "may not be used"},
        {"[a]a\\movie@x=/etc/passwd", 44100, 2, "may not be used"},
        {"anullsrc", 44100, 2, "may not be used"},
        {"volume=1", 44100, 6, "unsupported stream"},
        {"volume=1", 10, 2, "unsupported stream"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(qv_afilter_create(c.chain, c.rate, c.channels), nullptr) << c.chain;
        EXPECT_TRUE(log.Contains(c.message)) << c.chain << ": " << log.All();
    }
    float v = 0.0f;
    EXPECT_EQ(qv_afilter_process(nullptr, &v, &v, 1), -1);
}
