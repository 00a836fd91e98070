/*
 * Checks the video, audio and image assets against small media files that ffmpeg generates once
 * for the suite. Each frame of the main clip has its own grey level, so the tests can tell from
 * the pixels which frame was decoded or how two were mixed. Decoding may run on other threads, so
 * most tests start an operation, poll until it ends or a time limit passes, and only then read the
 * result. Broken files go through the same calls and must leave an empty asset. The last test
 * needs no media and checks how stored paths are rewritten.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "MediaTestSupport.h"
#include "engine/gpu/GfxContext.h"
#include "media/AudioPool.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"

using namespace std::chrono_literals;
using namespace Quorvel::Native;

namespace {

// Shared fixture files, made once for the whole suite.
class MediaFiles : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The commands are chained, so the first
    // failure skips the rest and leaves ok_ false. The rotated clip is a copy of the silent one
    // and has to come after it.
    static void SetUpTestSuite() {
        // The path helpers read dir_, so it is made first. In the grey clip, luma runs from 20 to
        // 210 over 20 frames, which stays clear of clipping. A key frame every 5 frames means that
        // a seek to frame 13 has to decode onward from an earlier frame.
        dir_ = new QvTest::TempDir();
        // Frame k is uniformly grey with luma 20 + 10k, so a decoded frame tells its own number.
        ok_ = QvTest::Ffmpeg("-f lavfi -i \"color=black:s=64x48:r=10:d=2,format=gray,geq=lum='N*10+20'\" "
                             "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 "
                             "-c:v libx264 -crf 1 -g 5 -pix_fmt yuv420p -c:a aac -shortest",
                             Grey()) &&
              QvTest::Ffmpeg("-f lavfi -i testsrc=s=64x48:r=10:d=1 -c:v libx264 -pix_fmt yuv420p", Silent()) &&
              QvTest::Ffmpeg("-i " + Silent() + " -c copy -metadata:s:v:0 rotate=90", Rotated()) &&
              QvTest::Ffmpeg("-f lavfi -i sine=frequency=1000:sample_rate=22050:duration=3 -ac 1", Wav()) &&
              QvTest::Ffmpeg("-f lavfi -i color=red:s=16x8 -frames:v 1", Png());
        // Three kinds of bad file: text under a video name, a file with no bytes, and the first
        // 300 bytes of a real clip, which begins correctly and then stops.
        std::ofstream(dir_->File("text.mp4")) << "this is not a video";
        std::ofstream(dir_->File("empty.mp4"));
        std::ifstream in(Grey(), std::ios::binary);
        std::vector<char> head(300);
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        // Writes as many bytes as were really read, so a missing or shorter clip does not pad the
        // file with zeros.
        std::ofstream(dir_->File("truncated.mp4"), std::ios::binary).write(head.data(), in.gcount());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so no test works on missing
    // fixtures.
    void SetUp() override { ASSERT_TRUE(ok_) << "ffmpeg could not make the fixtures"; }

    static std::string Grey() { return dir_->File("grey.mp4"); }
    static std::string Silent() { return dir_->File("silent.mp4"); }
    static std::string Rotated() { return dir_->File("rotated.mp4"); }
    static std::string Wav() { return dir_->File("tone.wav"); }
    static std::string Png() { return dir_->File("red.png"); }
    // Only builds a path. The missing.* names are made nowhere, and that is what the tests use
    // them for.
    static std::string Bad(const char* name) { return dir_->File(name); }

    static QvTest::TempDir* dir_;
    static bool ok_;
};
QvTest::TempDir* MediaFiles::dir_ = nullptr;
bool MediaFiles::ok_ = false;

// Averages all the bytes of the RGB frame. In a grey picture the three channels are equal, so the
// mean is the grey level itself. It gives -1 when there is no frame, a value no picture can have.
float MeanLuma(const QVAssetVideo& v) {
    const std::uint8_t* p = v.dataPtr();
    if (!p) return -1.0f;
    double sum = 0;
    size_t n = static_cast<size_t>(v.Width) * static_cast<size_t>(v.Height) * 3;
    for (size_t i = 0; i < n; ++i) sum += p[i];
    return static_cast<float>(sum / static_cast<double>(n));
}

// Gives up after 2000 sleeps of at least 1 ms and reports nothing. A decode that hangs shows up in
// the checks that follow.
void WaitIdle(QVAssetVideo& v) {
    for (int i = 0; i < 2000 && v.IsLoading(); ++i) std::this_thread::sleep_for(1ms);
}
// Allows twice as many rounds as the video wait, since a whole track is decoded and not a single
// frame.
void WaitLoaded(QVAssetAudio& a) {
    for (int i = 0; i < 4000 && a.IsLoading(); ++i) std::this_thread::sleep_for(1ms);
}

} // namespace

TEST_F(MediaFiles, VideoOpensWithItsSizeRateAndDuration) {
    QVAssetVideo v(1.0f, nullptr);
    ASSERT_TRUE(v.Init(Grey()));
    EXPECT_FALSE(v.LinkBroken);
    EXPECT_EQ(v.Width, 64);
    EXPECT_EQ(v.Height, 48);
    EXPECT_FLOAT_EQ(v.FPS, 10.0f);
    // The tolerance is slightly more than one frame, which lasts 0.1 s at this rate.
    EXPECT_NEAR(v.Duration, 2.0f, 0.11f);
    EXPECT_EQ(v.Rotation, 0);
    EXPECT_TRUE(v.HasAudio);
    EXPECT_NE(v.Handle(), nullptr);
    EXPECT_NE(v.DumpInfo().find("Format:"), std::string::npos);

    // The first argument scales the decoded size, so 0.5 turns 64 by 48 into 32 by 24.
    QVAssetVideo half(0.5f, nullptr);
    ASSERT_TRUE(half.Init(Grey()));
    EXPECT_EQ(half.Width, 32);
    EXPECT_EQ(half.Height, 24);
}

TEST_F(MediaFiles, FrameKIsDecodedAtKOverFps) {
    auto gfx = Engine::GfxContext::CreateHeadless(false); // the real upload path when GL is there
    QVAssetVideo seq(1.0f, nullptr);
    ASSERT_TRUE(seq.Init(Grey()));
    std::vector<float> luma;
    std::vector<double> times;
    // Passing -1 reads one frame after another. At the end of the file dataPtr becomes null, which
    // ends the loop.
    for (seq.NextFrame(-1); seq.dataPtr(); seq.NextFrame(-1)) {
        luma.push_back(MeanLuma(seq));
        times.push_back(seq.CurFrameTime());
    }
    // 2 seconds at 10 frames a second. It is an ASSERT because the seeks below use the list with
    // indices up to 19.
    ASSERT_EQ(luma.size(), 20u);
    for (size_t k = 1; k < luma.size(); ++k) {
        EXPECT_NEAR(times[k], static_cast<double>(k) / 10.0, 1e-6) << k;
        // Neighbouring frames are about 10 apart, so half of that catches a repeated frame and
        // still leaves room for coding loss.
        EXPECT_GT(luma[k], luma[k - 1] + 5.0f) << "every frame is a new grey";
    }

    QVAssetVideo v(1.0f, nullptr);
    ASSERT_TRUE(v.Init(Grey()));
    struct Case {
        double time;
        bool backward;
        int frame;
    };
    // A seek lands on the frame being shown at that time, not on the nearest one: 0.75 gives frame
    // 7 and 1.09 gives frame 10. The times jump both ways, with the flag set on those that go
    // back.
    const Case cases[] = {{1.3, false, 13}, {0.0, true, 0},  {0.75, false, 7}, {1.9, false, 19},
                          {0.45, true, 4},  {0.5, false, 5}, {1.09, false, 10}};
    for (const auto& c : cases) {
        EXPECT_FALSE(v.SeekTo(c.time, c.backward)) << "no prefetch file without a layer";
        WaitIdle(v);
        ASSERT_NE(v.dataPtr(), nullptr) << c.time;
        EXPECT_NEAR(v.CurFrameTime(), c.frame / 10.0, 1e-6) << c.time;
        // Compared with the level measured when reading in order, so a seek must give the same
        // picture and not just the right time stamp.
        EXPECT_NEAR(MeanLuma(v), luma[static_cast<size_t>(c.frame)], 1.0f) << c.time;
    }
    std::uint64_t serial = v.FrameSerial();
    EXPECT_TRUE(v.RefreshNativeTex(0.0f));
    // A frame is handed to the texture once. The second call finds no newer frame and says so.
    EXPECT_FALSE(v.RefreshNativeTex(0.0f)) << "nothing new";
    auto raw = v.GetRawTexture();
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->Format(), Engine::TextureFormat::RGB24);
    ASSERT_EQ(raw->RawSize(), 64u * 48u * 3u);
    EXPECT_TRUE(std::equal(raw->RawData().begin(), raw->RawData().end(), v.dataPtr()));
    EXPECT_EQ(v.GetTexture(), raw);
    // Moves on to frame 19, the last one. The next read then has nothing left and must clear the
    // data.
    v.NextFrame(1.95);
    WaitIdle(v);
    EXPECT_GT(v.FrameSerial(), serial);
    v.NextFrame(-1);
    EXPECT_EQ(v.dataPtr(), nullptr) << "end of file";
}

TEST_F(MediaFiles, FetchAheadDecodesOnTheCallersThreadAndSeeksCanBeReplaced) {
    QVAssetVideo v(1.0f, nullptr);
    ASSERT_TRUE(v.Init(Grey()));
    // In this mode the frame is ready when SeekTo returns, so no wait stands between the seek and
    // the checks.
    v.FetchAhead = true;
    v.SeekTo(0.3, false);
    EXPECT_FALSE(v.IsLoading());
    EXPECT_NEAR(v.CurFrameTime(), 0.3, 1e-6);
    v.FetchAhead = false;
    for (double t : {1.8, 0.2, 1.1, 0.6}) v.SeekTo(t, true); // each cancels and awaits the last
    WaitIdle(v);
    // Only the last of the four seeks may count. A late result from an earlier one would leave
    // another time here.
    EXPECT_NEAR(v.CurFrameTime(), 0.6, 1e-6);
    v.ReleaseNative();
    EXPECT_EQ(v.Handle(), nullptr);
    EXPECT_EQ(v.dataPtr(), nullptr);
    // SeekTo also returns false after an ordinary seek without a layer, so the check that nothing
    // is loading is the one that shows no work was started.
    EXPECT_FALSE(v.SeekTo(0.5, false));
    EXPECT_FALSE(v.IsLoading());
}

TEST_F(MediaFiles, FrameBlendingMixesTheLastAndCurrentFramesByTheMediaTime) {
    QVAssetVideo v(1.0f, nullptr);
    ASSERT_TRUE(v.Init(Grey()));
    // Set before the seek, because the mode decides whether the seek decodes on this thread or in
    // the background.
    v.TimeInterp = QVAssetVideo::ETimeInterpolation::FrameBlending;
    v.SeekTo(0.5, true);
    EXPECT_FALSE(v.IsLoading()) << "blending decodes in order on the caller's thread";
    // Blending needs two neighbouring frames. The seek gives frame 5 and this call frame 6, so the
    // pair covers 0.5 to 0.6 s.
    v.NextFrame(0.6);
    ASSERT_NEAR(v.CurFrameTime(), 0.6, 1e-6);
    float current = MeanLuma(v);
    v.RefreshNativeTex(0.6f);
    struct Case {
        float time;
        float weight;
    };
    // The weight is the share of the later frame, (time - 0.5) / 0.1, held between 0 and 1. So
    // 0.575 gives 0.75, while 0.9 and 0.1 lie outside the pair and show one frame alone.
    const Case cases[] = {{0.55f, 0.5f}, {0.5f, 0.0f}, {0.6f, 1.0f}, {0.575f, 0.75f}, {0.9f, 1.0f}, {0.1f, 0.0f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(v.TimeInterpolation(c.time));
        auto shown = std::dynamic_pointer_cast<Engine::Texture2D>(v.GetTexture());
        ASSERT_TRUE(shown);
        EXPECT_NE(shown, v.GetRawTexture()) << "the raw frame stays unblended";
        double sum = 0;
        for (auto b : shown->RawData()) sum += b;
        float mean = static_cast<float>(sum / static_cast<double>(shown->RawSize()));
        float last = current - 10.0f; // frame 5 is 10 darker than frame 6
        EXPECT_NEAR(mean, last + 10.0f * c.weight, 1.2f) << c.time;
    }
    v.MapbackTime = [](float t) { return static_cast<double>(t) - 1.0; }; // the layer starts at 1 s
    // 1.55 on the layer maps back to 0.55 in the clip, halfway between the frames, so the picture
    // is 5 darker than frame 6.
    ASSERT_TRUE(v.TimeInterpolation(1.55f));
    auto mapped = std::dynamic_pointer_cast<Engine::Texture2D>(v.GetTexture());
    ASSERT_TRUE(mapped);
    double sum = 0;
    for (auto b : mapped->RawData()) sum += b;
    EXPECT_NEAR(sum / static_cast<double>(mapped->RawSize()), current - 5.0f, 1.2f);

    v.TimeInterp = QVAssetVideo::ETimeInterpolation::FrameSampling;
    ASSERT_TRUE(v.TimeInterpolation(0.55f));
    EXPECT_EQ(v.GetTexture(), v.GetRawTexture()) << "frame sampling shows the decoded frame";
}

TEST_F(MediaFiles, FrameBlendingDecodesTheFrameAfterAMediaTimeBetweenFrames) {
    QVAssetVideo v(1.0f, nullptr);
    ASSERT_TRUE(v.Init(Grey()));
    v.TimeInterp = QVAssetVideo::ETimeInterpolation::FrameBlending;
    // Averages the texture on display, which may be a blend, while MeanLuma reads the decoded
    // frame. The texture must exist, so TimeInterpolation comes first.
    auto shownMean = [&] {
        auto shown = std::dynamic_pointer_cast<Engine::Texture2D>(v.GetTexture());
        double sum = 0;
        for (auto b : shown->RawData()) sum += b;
        return static_cast<float>(sum / static_cast<double>(shown->RawSize()));
    };
    v.SeekTo(0.5, true);
    ASSERT_TRUE(v.TimeInterpolation(0.5f));
    // Taken while frame 5 is still the decoded frame. The expected levels below are all counted
    // from it.
    const float frame5 = MeanLuma(v); // frame 6 is 10 lighter
    // Playing at a higher rate than the clip's: each time between two frames shows their mix.
    struct Case {
        double time;
        double pairEnd;
        float weight;
    };
    // pairEnd is the first frame at or after the time. For 0.575 it is still 0.6, so that call
    // must not move on to another frame; for 0.625 it is 0.7, with a quarter of the way gone.
    const Case cases[] = {{0.55, 0.6, 0.5f}, {0.575, 0.6, 0.75f}, {0.6, 0.6, 1.0f}, {0.625, 0.7, 0.25f}};
    for (const auto& c : cases) {
        v.NextFrame(c.time);
        EXPECT_NEAR(v.CurFrameTime(), c.pairEnd, 1e-6) << c.time;
        ASSERT_TRUE(v.TimeInterpolation(static_cast<float>(c.time)));
        // Once the pair ends at 0.7 its earlier frame is frame 6, 10 lighter than frame 5. At
        // 0.625 the expected level is thus frame5 + 10 + 2.5.
        const float base = frame5 + (c.pairEnd > 0.65 ? 10.0f : 0.0f);
        EXPECT_NEAR(shownMean(), base + 10.0f * c.weight, 1.2f) << c.time;
    }
    v.SeekTo(1.95, false); // past the last frame's start: it is shown alone
    ASSERT_TRUE(v.TimeInterpolation(1.95f));
    EXPECT_NEAR(v.CurFrameTime(), 1.9, 1e-6);
    // Frame 19 comes 14 frames after frame 5, which makes it 140 lighter.
    EXPECT_NEAR(shownMean(), frame5 + 140.0f, 1.2f);
}

TEST_F(MediaFiles, RotationIsReadClockwiseAsTheFileDeclaresIt) {
    // The expected angle is read from the file through ffprobe and not written down here, so the
    // test does not depend on the sign ffmpeg gave it.
    FILE* p = popen(("ffprobe -v error -select_streams v:0 -show_entries stream_side_data=rotation -of csv=p=0 '" +
                     Rotated() + "'")
                        .c_str(),
                    "r");
    ASSERT_NE(p, nullptr);
    int ccw = 0;
    ASSERT_EQ(fscanf(p, "%d", &ccw), 1);
    pclose(p);
    QVAssetVideo v(1.0f, nullptr);
    ASSERT_TRUE(v.Init(Rotated()));
    // Turns the declared angle round and brings it into 0 to 359. A value of 90 gives 270 and -90
    // gives 90. The added 360 is needed because % keeps the sign of a negative number in C++.
    EXPECT_EQ(v.Rotation, ((-ccw) % 360 + 360) % 360);
    EXPECT_EQ(v.Width, 64) << "frames are not rotated";
    EXPECT_FALSE(v.HasAudio);
}

TEST_F(MediaFiles, BadVideoFilesGiveABrokenLinkAndAnEmptyAsset) {
    for (std::string path : {Bad("missing.mp4"), Bad("text.mp4"), Bad("empty.mp4"), Bad("truncated.mp4")}) {
        QVAssetVideo v(1.0f, nullptr);
        EXPECT_FALSE(v.Init(path)) << path;
        EXPECT_TRUE(v.LinkBroken) << path;
        EXPECT_EQ(v.Handle(), nullptr);
        // Every call on an asset that failed to open has to do nothing: no background work, no
        // frame and no texture update.
        EXPECT_FALSE(v.SeekTo(0.0, false));
        EXPECT_FALSE(v.IsLoading());
        EXPECT_EQ(v.dataPtr(), nullptr);
        EXPECT_FALSE(v.RefreshNativeTex(0.0f));
        v.NextFrame(-1);
        EXPECT_EQ(v.dataPtr(), nullptr);
    }
    QVAssetVideo missing;
    missing.Init(Bad("missing.mp4"));
    EXPECT_EQ(missing.DumpInfo(), "");
}

TEST_F(MediaFiles, PreviewFramesAreDecodedOnTheirOwnTask) {
    QVAssetVideo v(1.0f, nullptr);
    ASSERT_TRUE(v.Init(Grey()));
    // Set from the callback, which may run on another thread, and polled here, so it is atomic.
    std::atomic<bool> done{false};
    v.RetrievePreviewFrames(3, 0.0f, 1.0f, [&] { done = true; });
    for (int i = 0; i < 3000 && !done; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(done);
    EXPECT_FALSE(v.IsRetrievingPreview());
    ASSERT_EQ(v.RawPreviewDatas.size(), 3u);
    for (auto& f : v.RawPreviewDatas) EXPECT_EQ(f.size(), 64u * 48u * 3u);
    // The frames are uniformly grey, so the first byte is enough to compare two of them.
    EXPECT_LT(v.RawPreviewDatas[0][0], v.RawPreviewDatas[2][0]) << "later frames are lighter";
    const auto& previews = v.Previews();
    ASSERT_EQ(previews.size(), 3u);
    EXPECT_EQ(previews[2]->Width(), 64);
    EXPECT_EQ(previews[2]->RawData(), v.RawPreviewDatas[2]);
}

TEST_F(MediaFiles, AudioDecodesTheWholeTrackAndIsSharedByPath) {
    // The pool is shared by the whole process, so the test counts from what is already there and
    // not from zero.
    int before = AudioPool::Instance().LiveCount();
    QVAssetAudio a, b;
    ASSERT_TRUE(a.Init(Grey()));
    ASSERT_TRUE(b.Init(Grey()));
    EXPECT_NEAR(a.Duration, 2.0f, 0.1f);
    // Init alone reads the duration but decodes no samples; LoadAudio has to be called for those.
    EXPECT_FALSE(a.PCM());
    a.LoadAudio(44100, 2);
    b.LoadAudio(44100, 2);
    WaitLoaded(a);
    WaitLoaded(b);
    ASSERT_TRUE(a.PCM());
    EXPECT_EQ(a.PCM(), b.PCM()) << "one decode, shared";
    EXPECT_EQ(AudioPool::Instance().LiveCount(), before + 1);
    EXPECT_FLOAT_EQ(a.GetLoadedPercentage(), 1.0f);
    // Samples of both channels are counted: 2 s at 44100 Hz in stereo make 176400. The tolerance
    // of 4410 values is 0.05 s of sound.
    EXPECT_NEAR(static_cast<double>(a.PCM()->size()), 2.0 * 44100 * 2, 44100 * 0.1);
    float peak = 0;
    for (float s : *a.PCM()) peak = std::max(peak, std::fabs(s));
    // A buffer of the right length could still be silent, so the tone itself has to be found in
    // it.
    EXPECT_GT(peak, 0.05f);

    // This extra reference keeps the samples alive after both assets let go. A use count of 1 at
    // the end then proves that neither they nor the pool still hold them.
    auto samples = a.PCM();
    a.Dispose();
    EXPECT_FALSE(a.PCM());
    EXPECT_TRUE(b.PCM()) << "b still holds the track";
    b.Dispose();
    EXPECT_EQ(AudioPool::Instance().LiveCount(), before);
    EXPECT_EQ(samples.use_count(), 1) << "the pool kept nothing";

    QVAssetAudio reused;
    ASSERT_TRUE(reused.Init(Grey()));
    reused.LoadAudio(44100, 2);
    WaitLoaded(reused);
    ASSERT_TRUE(reused.Init(Wav())) << "Init on another file drops the old track";
    EXPECT_FALSE(reused.PCM());
    reused.LoadAudio(44100, 2);
    WaitLoaded(reused);
    ASSERT_TRUE(reused.PCM());
    // 3 s of stereo, although the file is mono at 22050 Hz: the samples come in the requested
    // format. The margin of 882 values is 0.01 s.
    EXPECT_NEAR(static_cast<double>(reused.PCM()->size()), 3.0 * 44100 * 2, 882);

    QVAssetAudio mono;
    ASSERT_TRUE(mono.Init(Wav()));
    mono.LoadAudio(44100, 1);
    WaitLoaded(mono);
    ASSERT_TRUE(mono.PCM());
    EXPECT_NEAR(static_cast<double>(mono.PCM()->size()), 3.0 * 44100, 441);
}

TEST_F(MediaFiles, AnAssetWhoseSharedDecodeWasAbandonedTakesItOver) {
    QVAssetAudio loader, waiter;
    ASSERT_TRUE(loader.Init(Wav()));
    ASSERT_TRUE(waiter.Init(Wav()));
    loader.LoadAudio(44100, 2);
    // Both loads are requested before the first asset is disposed of, so the second is waiting on
    // a decode it did not start. It must still end up with the complete track.
    waiter.LoadAudio(44100, 2);
    loader.Dispose(); // stops the decode that waiter shares
    WaitLoaded(waiter);
    ASSERT_TRUE(waiter.PCM());
    EXPECT_NEAR(static_cast<double>(waiter.PCM()->size()), 3.0 * 44100 * 2, 882);
}

TEST_F(MediaFiles, BadAudioFilesFailCleanly) {
    // The silent clip and the picture are valid files without an audio track, and for an audio
    // asset they count as broken too.
    for (std::string path : {Bad("missing.wav"), Bad("text.mp4"), Bad("truncated.mp4"), Silent(), Png()}) {
        QVAssetAudio a;
        EXPECT_FALSE(a.Init(path)) << path;
        EXPECT_TRUE(a.LinkBroken) << path;
        a.LoadAudio(44100, 2);
        EXPECT_FALSE(a.IsLoading());
        EXPECT_FALSE(a.PCM());
        std::atomic<bool> called{false};
        // Starts at a value that no result gives, so the 0 checked below must have come from the
        // callback. It is stored before the flag, so whoever sees the flag also sees the size.
        std::atomic<size_t> size{99};
        a.BeatDetect(0.5f, [&](std::vector<Quorvel::Logic::SpectralFluxInfo> r) {
            size = r.size();
            called = true;
        });
        for (int i = 0; i < 2000 && !called; ++i) std::this_thread::sleep_for(1ms);
        EXPECT_TRUE(called) << "a failed analysis still calls back";
        EXPECT_EQ(size, 0u);
    }
}

TEST_F(MediaFiles, BeatDetectFindsTheClicksOfAGeneratedClickTrack) {
    QvTest::TempDir dir;
    std::string clicks = dir.File("clicks.wav");
    // The expression gives bursts of 8 ms every half second, the first at 0.25 s. Within 3 s that
    // makes six clicks, the last at 2.75 s.
    ASSERT_TRUE(
        QvTest::Ffmpeg("-f lavfi -i \"aevalsrc='gte(t,0.25)*lt(mod(t-0.25,0.5),0.008)*sin(2*PI*3000*t)':s=44100:d=3\"",
                       clicks));
    QVAssetAudio a;
    ASSERT_TRUE(a.Init(clicks));
    a.LoadAudio(44100, 2);
    std::atomic<bool> done{false};
    std::vector<Quorvel::Logic::SpectralFluxInfo> result;
    a.BeatDetect(0.2f, [&](std::vector<Quorvel::Logic::SpectralFluxInfo> r) {
        // The vector is not atomic. It is filled before the flag is set and read only after the
        // flag has been seen, and this order keeps the two threads apart.
        result = std::move(r);
        done = true;
    });
    for (int i = 0; i < 5000 && !done; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(done);
    std::vector<float> peaks;
    for (auto& s : result)
        if (s.isPeak) peaks.push_back(s.time);
    ASSERT_EQ(peaks.size(), 6u);
    // Click i is expected at 0.25 + 0.5 * i, so the third is at 1.25 s. The tolerance, 2048
    // samples, is about 0.046 s.
    for (size_t i = 0; i < peaks.size(); ++i)
        EXPECT_NEAR(peaks[i], 0.25 + 0.5 * static_cast<double>(i), 2.0 * 1024 / 44100) << i;
}

TEST_F(MediaFiles, ImageLoadsItsPixelsAndDescribesItself) {
    QVAssetImage img;
    ASSERT_TRUE(img.Init(Png()));
    EXPECT_EQ(img.Width, 16);
    EXPECT_EQ(img.Height, 8);
    // Four bytes for each pixel, with alpha last: 16 * 8 * 4 = 512. The colour checks leave some
    // room for conversion, while alpha must be exactly 255.
    ASSERT_EQ(img.Pixels().size(), 16u * 8u * 4u);
    EXPECT_GT(img.Pixels()[0], 240);
    EXPECT_LT(img.Pixels()[1], 15);
    EXPECT_EQ(img.Pixels()[3], 255);
    EXPECT_EQ(img.DumpInfo(), "Format: png|Image: 16*8");
    ASSERT_TRUE(img.Texture);
    EXPECT_EQ(img.GetTexture(), img.Texture);
    EXPECT_EQ(img.Texture->Width(), 16);
    EXPECT_EQ(img.Texture->RawData(), img.Pixels());
    for (std::string path : {Bad("missing.png"), Bad("text.mp4"), Bad("empty.mp4")}) {
        QVAssetImage bad;
        EXPECT_FALSE(bad.Init(path)) << path;
        EXPECT_TRUE(bad.LinkBroken);
        EXPECT_TRUE(bad.Pixels().empty());
        EXPECT_FALSE(bad.GetTexture());
    }
    QVAssetImage missing;
    missing.Init(Bad("missing.png"));
    EXPECT_EQ(missing.DumpInfo(), "");
}

TEST(QVAsset, MediaCopiesInsideAProjectFollowTheProjectsFolder) {
    struct Case {
        const char* stored;
        const char* base;
        const char* expected;
    };
    // Only the part before the project's folder is replaced, so ABC/Medias/clip.mp4 is kept under
    // the new base. A path with no Medias folder, one with no project folder before it, and an
    // empty path come back unchanged.
    const Case cases[] = {
        {"/old/data/Projects/ABC/Medias/clip.mp4", "/new/Projects", "/new/Projects/ABC/Medias/clip.mp4"},
        {"/home/u/Videos/clip.mp4", "/new/Projects", "/home/u/Videos/clip.mp4"},
        {"/Medias/clip.mp4", "/new/Projects", "/Medias/clip.mp4"},
        {"", "/new/Projects", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(QVAsset::RebaseMediaPath(c.stored, c.base), c.expected) << c.stored;
}
