/*
 * Decodes sound files through the qv_adec C interface and judges the result by length, pitch,
 * level and the reason logged on a refusal. Inputs are WAV files written on the spot, a coded
 * clip, or files made by ffmpeg or the encoder. A decoder is opened for a wanted rate and channel
 * count, read in chunks until it returns 0, then closed. Stereo samples come interleaved, left
 * first, and read counts are sample frames, so a stereo buffer holds twice as many values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <vector>

#include "NativeFixtures.h"
#include "media/native/QVNative.h"

using namespace QvTest;

namespace {

// For stereo decoders: chunk counts sample frames, so the buffer holds chunk * 2 values. A short
// read copies just its n * 2 values, and n outlives the loop so that a negative error can be told
// from the end.
std::vector<float> ReadAll(qv_adec* d, int64_t chunk) {
    std::vector<float> pcm;
    std::vector<float> buffer(size_t(chunk) * 2);
    int64_t n;
    while ((n = qv_adec_read(d, buffer.data(), chunk)) > 0)
        pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + n * 2);
    EXPECT_EQ(n, 0) << "the stream ends with 0, not an error";
    return pcm;
}

// Upward zero crossings per second of one channel.
double Frequency(const std::vector<float>& pcm, int channel, int rate) {
    int crossings = 0;
    // Starts at the channel's second sample, since each is compared with the one two places
    // before. Two seconds of 440 Hz give about 880 crossings, and 880 / 2.0 is 440.
    for (size_t i = size_t(channel) + 2; i < pcm.size(); i += 2)
        if (pcm[i - 2] < 0.0f && pcm[i] >= 0.0f) ++crossings;
    return crossings / (double(pcm.size() / 2) / rate);
}

// A sine of peak 0.5 gives 0.5 / sqrt(2), about 0.354; silence gives 0.
double Rms(const std::vector<float>& pcm, int channel) {
    double e = 0.0;
    for (size_t i = size_t(channel); i < pcm.size(); i += 2) e += double(pcm[i]) * pcm[i];
    return std::sqrt(e / double(pcm.size() / 2));
}

} // namespace

TEST(AudioDecoder, WavTonesArriveAt44100StereoFloat) {
    const fs::path dir = TempDir("wav");
    struct Case {
        const char* name;
        int rate;
        int channels;
        bool rightSilent;
    };
    // A mono tone lands on both sides; a stereo file keeps its left and right apart.
    for (const Case& c :
         {Case{"mono48k", 48000, 1, false}, Case{"stereo22k", 22050, 2, true}, Case{"stereo44k", 44100, 2, true}}) {
        std::vector<int16_t> samples;
        const int frames = c.rate * 2;
        for (int i = 0; i < frames; ++i) {
            // 16384 is half of the 16-bit full scale of 32768, so the tone peaks at 0.5.
            const auto v = int16_t(std::lround(16384.0 * std::sin(2.0 * std::numbers::pi * 440.0 * i / c.rate)));
            samples.push_back(v);
            if (c.channels == 2) samples.push_back(0);
        }
        const fs::path path = dir / (std::string(c.name) + ".wav");
        WriteWav(path, c.rate, c.channels, samples);
        qv_adec* d = qv_adec_open(path.c_str(), 44100, 2);
        ASSERT_NE(d, nullptr) << c.name;
        qv_audio_info info{};
        ASSERT_EQ(qv_adec_info(d, &info), 1);
        EXPECT_EQ(info.source_rate, c.rate);
        EXPECT_EQ(info.source_channels, c.channels);
        EXPECT_EQ(info.rate, 44100);
        EXPECT_EQ(info.channels, 2);
        EXPECT_NEAR(info.duration, 2.0, 1e-3);
        EXPECT_FLOAT_EQ(qv_adec_progress(d), 0.0f);
        // An odd chunk size must not matter: whole sample frames come out.
        const std::vector<float> pcm = ReadAll(d, 1001);
        EXPECT_FLOAT_EQ(qv_adec_progress(d), 1.0f);
        qv_adec_close(d);
        // Two seconds at 44100 make 88200 sample frames whatever the source rate; the 64 leave
        // room for the edges of the rate conversion.
        EXPECT_NEAR(double(pcm.size()) / 2, 88200.0, 64.0) << c.name;
        EXPECT_NEAR(Frequency(pcm, 0, 44100), 440.0, 2.0) << c.name;
        EXPECT_NEAR(Rms(pcm, 0), 0.5 / std::sqrt(2.0), 0.01) << c.name;
        if (c.rightSilent) EXPECT_LT(Rms(pcm, 1), 1e-4) << c.name;
        else EXPECT_NEAR(Rms(pcm, 1), Rms(pcm, 0), 1e-4) << c.name;
    }
}

TEST(AudioDecoder, TheSoundOfAVideoFileDecodes) {
    qv_adec* d = qv_adec_open(CodedClip().c_str(), 44100, 2);
    ASSERT_NE(d, nullptr);
    std::vector<float> pcm = ReadAll(d, 4096);
    qv_adec_close(d);
    // 441000 sample frames are 10 s; the tolerance of 2048 is under 0.05 s.
    EXPECT_NEAR(double(pcm.size()) / 2, 441000.0, 2048.0);
    EXPECT_NEAR(Frequency(pcm, 0, 44100), 440.0, 2.0);
    EXPECT_NEAR(Frequency(pcm, 1, 44100), 440.0, 2.0);
}

TEST(AudioDecoder, MonoOutputMixesDown) {
    const fs::path dir = TempDir("monoout");
    // Left +0.5, right -0.25 (constant): the mix is their mean.
    std::vector<int16_t> samples;
    for (int i = 0; i < 4410; ++i) {
        samples.push_back(16384);
        samples.push_back(-8192);
    }
    WriteWav(dir / "dc.wav", 44100, 2, samples);
    qv_adec* d = qv_adec_open((dir / "dc.wav").c_str(), 44100, 1);
    ASSERT_NE(d, nullptr);
    std::vector<float> mono(8192);
    // The buffer has room for more than the file's 4410 frames, so one read gets them all, and
    // with one channel frames and values are the same number. The expected level is 0.25 * 0.7071,
    // about 0.177.
    const int64_t n = qv_adec_read(d, mono.data(), 8192);
    qv_adec_close(d);
    ASSERT_EQ(n, 4410);
    // Both sides enter the mix at -3 dB.
    EXPECT_NEAR(mono[2000], (0.5 - 0.25) * std::sqrt(0.5), 1e-3);
}

TEST(AudioDecoder, BadInputFailsWithALoggedReason) {
    const fs::path dir = TempDir("badaudio");
    std::ofstream(dir / "noise.wav") << "RIFF????WAVEjunk";
    {
        // A header promising far more data than the file holds: decoding stops at what is there.
        std::vector<int16_t> samples(1000, 1000);
        WriteWav(dir / "short.wav", 44100, 1, samples);
        // Opening with in as well as out keeps the samples already written. The four bytes at
        // offset 40 are the little-endian data size, now 0x0fffffff or 268435455 bytes, where 2000
        // follow.
        std::ofstream(dir / "short.wav", std::ios::binary | std::ios::in | std::ios::out)
            .seekp(40)
            .write("\xff\xff\xff\x0f", 4);
    }
    struct Case {
        fs::path path;
        int rate;
        int channels;
        const char* message;
    };
    // The clip itself decodes in another test, so its two rows fail because of the output asked
    // for: 3 channels, or a rate of 100.
    const Case cases[] = {
        {dir / "missing.wav", 44100, 2, "cannot open"},
        {dir / "noise.wav", 44100, 2, "audio decoder"},
        {CodedClip(), 44100, 3, "unsupported output"},
        {CodedClip(), 100, 2, "unsupported output"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(qv_adec_open(c.path.c_str(), c.rate, c.channels), nullptr) << c.path;
        EXPECT_TRUE(log.Contains(c.message)) << c.path << ": " << log.All();
    }
    qv_adec* d = qv_adec_open((dir / "short.wav").c_str(), 44100, 2);
    ASSERT_NE(d, nullptr);
    std::vector<float> pcm = ReadAll(d, 512);
    qv_adec_close(d);
    // 1000 mono samples, each on both sides, make 2000 values.
    EXPECT_EQ(pcm.size(), 2000u);
    // A video without sound has no audio stream.
    const fs::path silent = dir / "silent.mp4";
    // The settings left at zero include audio_rate, so the encoder writes no audio track.
    qv_enc_params p{};
    p.path = silent.c_str();
    p.width = 64;
    p.height = 64;
    p.fps = 30.0;
    p.preset = "ultrafast";
    qv_enc* e = qv_enc_open(&p);
    ASSERT_NE(e, nullptr);
    const std::vector<uint8_t> picture(64 * 64 * 4, 0);
    qv_enc_frame(e, 0, picture.data(), nullptr, 0);
    ASSERT_EQ(qv_enc_close(e), 1);
    LogCapture log;
    EXPECT_EQ(qv_adec_open(silent.c_str(), 44100, 2), nullptr);
    EXPECT_TRUE(log.Contains("no decodable audio stream"));
    // Reading without a decoder gives -1, which a caller can tell from the 0 at the end of a
    // stream.
    EXPECT_EQ(qv_adec_read(nullptr, pcm.data(), 1), -1);
}

// 5.1 sound as cameras record it, six channels at full scale, folded to stereo: no side passes
// full scale, and the fold keeps the level (it is not made quiet to be safe).
TEST(AudioDecoder, SurroundFoldedToStereoStaysWithinFullScale) {
    const fs::path dir = TempDir("surround");
    const struct {
        const char* what;
        const char* channels; // aevalsrc expressions of FL, FR, FC, LFE, BL, BR
        // Equal tones add up in phase and should reach full scale; six different tones seldom peak
        // together, so 0.7, less the tolerance of 0.05, is the least expected of them.
        double loudest;       // the peak the fold reaches
    } cases[] = {
        {"the same tone in every channel",
         "sin(2*PI*440*t)|sin(2*PI*440*t)|sin(2*PI*440*t)|sin(2*PI*440*t)|"
         "sin(2*PI*440*t)|sin(2*PI*440*t)",
         1.0},
        {"six tones", "sin(2*PI*300*t)|sin(2*PI*410*t)|sin(2*PI*520*t)|sin(2*PI*630*t)|sin(2*PI*740*t)|sin(2*PI*850*t)",
         0.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path wav = dir / "surround.wav";
        ASSERT_EQ(QvTest::Run("ffmpeg -v error -y -f lavfi -i 'aevalsrc=" + std::string(c.channels) +
                              ":c=5.1:s=48000:d=2' -c:a pcm_f32le '" + wav.string() + "'"),
                  0);
        qv_adec* d = qv_adec_open(wav.c_str(), 44100, 2);
        ASSERT_NE(d, nullptr);
        qv_audio_info info{};
        ASSERT_TRUE(qv_adec_info(d, &info));
        EXPECT_EQ(info.source_channels, 6);
        const std::vector<float> pcm = ReadAll(d, 4096);
        qv_adec_close(d);
        // More than one second of the two must arrive, so the peak and level below are taken from
        // real sound.
        ASSERT_GT(pcm.size(), 44100u * 2);
        float peak = 0.0f;
        for (float v : pcm) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 1.0f + 1e-4f);
        EXPECT_GE(peak, c.loudest - 0.05);
        EXPECT_NEAR(Rms(pcm, 0), Rms(pcm, 1), 0.05) << "both sides alike";
    }
}
