/*
 * Exercises the native video decoder on a generated clip whose frames carry their own index, so a
 * test can tell exactly which picture it was given. Frames are reached either in order with
 * qv_vdec_next or by time with qv_vdec_seek, and both move the same position inside a handle.
 * Other tests derive files from the clip (rotated, cut short) or write unusable ones, and compare
 * results and log lines. The text description from qv_media_info is checked here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <thread>

#include "NativeFixtures.h"
#include "media/native/QVNative.h"

using namespace QvTest;

namespace {

// Lets a unique_ptr own the C handle, so it is closed even when an ASSERT leaves the test early.
struct DecoderCloser {
    void operator()(qv_vdec* d) const { qv_vdec_close(d); }
};
using Decoder = std::unique_ptr<qv_vdec, DecoderCloser>;

// `res` scales both sides of the picture: 0.5 gives 640x360, 0.25 gives 320x180. The result is
// empty if opening fails, so callers test it before use.
Decoder OpenClip(float res = 1.0f) { return Decoder(qv_vdec_open(CodedClip().c_str(), res, 0)); }

} // namespace

TEST(VideoDecoder, ReportsTheClipsFormat) {
    Decoder d = OpenClip();
    ASSERT_TRUE(d);
    qv_video_info info{};
    ASSERT_EQ(qv_vdec_info(d.get(), &info), 1);
    EXPECT_EQ(info.width, 1280);
    EXPECT_EQ(info.height, 720);
    EXPECT_EQ(info.source_width, 1280);
    EXPECT_EQ(info.source_height, 720);
    EXPECT_EQ(info.fps_num, 30);
    EXPECT_EQ(info.fps_den, 1);
    EXPECT_NEAR(info.duration, 10.0, 0.05);
    EXPECT_EQ(info.frame_count, 300);
    EXPECT_EQ(info.rotation, 0);
    EXPECT_EQ(info.has_audio, 1);
}

TEST(VideoDecoder, SequentialFramesCarryTheirIndexAndTimeThenEnd) {
    Decoder d = OpenClip(0.5f);
    ASSERT_TRUE(d);
    qv_video_info info{};
    qv_vdec_info(d.get(), &info);
    ASSERT_EQ(info.width, 640);
    ASSERT_EQ(info.height, 360);
    int k = 0;
    double t = -1.0;
    // k is both the index expected next and the count so far. A skipped or repeated frame fails at
    // once through ASSERT; the count after the loop catches an early end.
    while (const uint8_t* rgb = qv_vdec_next(d.get(), &t)) {
        ASSERT_EQ(FrameIndex(rgb, info.width, info.height), k) << "frame " << k;
        ASSERT_NEAR(t, k / 30.0, 1e-6);
        ++k;
    }
    EXPECT_EQ(k, 300);
    // Asking again past the end must keep giving null.
    EXPECT_EQ(qv_vdec_next(d.get(), &t), nullptr);
}

TEST(VideoDecoder, SeekLandsOnTheFrameShownAtThatTime) {
    Decoder d = OpenClip(0.5f);
    ASSERT_TRUE(d);
    struct Case {
        double time;
        bool backward;
        int frame;
    };
    // Key frames sit every 30 frames: the table crosses them, jumps back, steps forward without a
    // seek, asks between frames and slightly before a frame's start (float k / fps).
    const Case cases[] = {
        {0.0, false, 0},
        {1.0 / 30.0, false, 1},
        {29 / 30.0, false, 29},
        {1.0, false, 30},
        {31 / 30.0, false, 31},
        {5.0, false, 150},
        {299 / 30.0, false, 299},
        {10 / 30.0, true, 10},
        {12 / 30.0, false, 12},
        {12 / 30.0, false, 12},
        {13.5 / 30.0, false, 13},
        {double(float(200 / 30.0)), false, 200},
        {200 / 30.0 - 1e-5, true, 200},
        {-1.0, true, 0},
        {20.0, false, 299},
        {3.0, true, 90},
    };
    // All cases share one decoder, so each seek starts from where the previous one left it and the
    // order of the table is part of the test.
    for (const Case& c : cases) {
        double t = -1.0;
        const uint8_t* rgb = qv_vdec_seek(d.get(), c.time, c.backward, &t);
        ASSERT_NE(rgb, nullptr) << "time " << c.time;
        EXPECT_EQ(FrameIndex(rgb, 640, 360), c.frame) << "time " << c.time;
        // The time handed back is the start of the frame, not the time asked for: 13.5 / 30 = 0.45
        // s returns frame 13 at 0.4333 s.
        EXPECT_NEAR(t, c.frame / 30.0, 1e-6) << "time " << c.time;
    }
    // After a seek, decoding goes on with the following frame.
    double t = 0.0;
    // 2.0 s is frame 60, so the next one must be 61.
    ASSERT_NE(qv_vdec_seek(d.get(), 2.0, true, &t), nullptr);
    const uint8_t* next = qv_vdec_next(d.get(), &t);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(FrameIndex(next, 640, 360), 61);
}

TEST(VideoDecoder, ColoursSurviveTheRoundTrip) {
    Decoder d = OpenClip();
    ASSERT_TRUE(d);
    const uint8_t* rgb = qv_vdec_seek(d.get(), 4.0, false, nullptr);
    ASSERT_NE(rgb, nullptr);
    // The pixel at row 500, column 640, well below the cells; rows are packed with 3 bytes per
    // pixel and no padding.
    const uint8_t* p = rgb + (size_t(500) * 1280 + 640) * 3;
    // H.264 is lossy and the colours pass through YUV and back, so a few levels of difference are
    // allowed.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], kClipColour[c], 6) << "channel " << c;
}

TEST(VideoDecoder, RotationMetadataIsReportedClockwise) {
    const fs::path dir = TempDir("rotation");
    for (int degrees : {90, 180, 270}) {
        const fs::path rotated = dir / ("rotated" + std::to_string(degrees) + ".mp4");
        ASSERT_TRUE(RemuxWithRotation(CodedClip(), rotated, degrees));
        Decoder d(qv_vdec_open(rotated.c_str(), 1.0f, 0));
        ASSERT_TRUE(d);
        qv_video_info info{};
        qv_vdec_info(d.get(), &info);
        EXPECT_EQ(info.rotation, degrees);
        // Frames come unrotated, at the coded size.
        EXPECT_EQ(info.width, 1280);
        const uint8_t* rgb = qv_vdec_seek(d.get(), 1.0, false, nullptr);
        ASSERT_NE(rgb, nullptr);
        // 1.0 s is frame 30. The cells could not be read at 1280x720 if the decoder had turned the
        // picture.
        EXPECT_EQ(FrameIndex(rgb, 1280, 720), 30);
    }
}

TEST(VideoDecoder, BadFilesFailWithALoggedReasonAndNoHandle) {
    const fs::path dir = TempDir("badvideo");
    {
        // The temporary streams close at the end of their statements, so the files are complete on
        // disk before anything opens them.
        std::ofstream(dir / "text.mp4") << "this is not a video";
        std::ofstream(dir / "empty.mp4");
    }
    // Only the first third of the clip: the index at its end is missing.
    {
        std::ifstream in(CodedClip(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(dir / "truncated.mp4", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 3));
    }
    // Each file is paired with a part of the message it must log, so a failure for some other
    // reason doesn't pass.
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {dir / "missing.mp4", "cannot open"},     {dir / "text.mp4", "cannot open"}, {dir / "empty.mp4", "cannot open"},
        {dir / "truncated.mp4", "video decoder"}, {fs::path(), "no file name"},
    };
    for (const auto& [path, message] : cases) {
        LogCapture log;
        qv_vdec* d = qv_vdec_open(path.c_str(), 1.0f, 0);
        EXPECT_EQ(d, nullptr) << path;
        EXPECT_TRUE(log.Contains(message)) << path << ": " << log.All();
        // Normally d is null here, which also exercises closing a null handle; if a file did open,
        // this releases it.
        qv_vdec_close(d);
    }
    LogCapture log;
    // The factor must lie above 0 and not exceed 1; the clip itself is good, so only the factor
    // can be refused.
    EXPECT_EQ(qv_vdec_open(CodedClip().c_str(), 0.0f, 0), nullptr);
    EXPECT_EQ(qv_vdec_open(CodedClip().c_str(), 1.5f, 0), nullptr);
    EXPECT_TRUE(log.Contains("resolution factor"));
    // Null handles are harmless.
    EXPECT_EQ(qv_vdec_seek(nullptr, 0.0, 0, nullptr), nullptr);
    EXPECT_EQ(qv_vdec_next(nullptr, nullptr), nullptr);
    EXPECT_EQ(qv_vdec_info(nullptr, nullptr), 0);
}

TEST(VideoDecoder, AnAudioOnlyFileIsNotAVideo) {
    const fs::path dir = TempDir("audioonly");
    // A valid tenth of a second of mono sound. The file can be opened, so the refusal has to come
    // from the search for a video stream.
    WriteWav(dir / "tone.wav", 44100, 1, std::vector<int16_t>(4410, 1000));
    LogCapture log;
    EXPECT_EQ(qv_vdec_open((dir / "tone.wav").c_str(), 1.0f, 0), nullptr);
    EXPECT_TRUE(log.Contains("no decodable video stream"));
}

TEST(VideoDecoder, HandlesDecodeIndependentlyOnSeparateThreads) {
    std::vector<std::thread> threads;
    // One slot per thread, so the threads write without a lock; -1 means the clip didn't open, a
    // positive value counts wrong frames.
    std::vector<int> wrong(3, 0);
    for (int i = 0; i < 3; ++i) {
        // i is captured by value because the loop changes it while the thread runs; `wrong`
        // outlives the threads, which are joined below.
        threads.emplace_back([i, &wrong] {
            Decoder d = OpenClip(0.25f);
            if (!d) {
                wrong[size_t(i)] = -1;
                return;
            }
            // Thread 1 visits frames 40, 47, ... 96. The ranges of neighbouring threads overlap
            // and each crosses key frames, which sit every 30 frames.
            for (int k = i * 40; k < i * 40 + 60; k += 7) {
                const uint8_t* rgb = qv_vdec_seek(d.get(), k / 30.0, true, nullptr);
                if (!rgb || FrameIndex(rgb, 320, 180) != k) ++wrong[size_t(i)];
            }
        });
    }
    // The counts may only be read once every thread has finished.
    for (auto& t : threads) t.join();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(wrong[size_t(i)], 0) << "thread " << i;
}

TEST(MediaInfo, DescribesContainerAndStreams) {
    char text[512];
    const int n = qv_media_info(CodedClip().c_str(), text, sizeof text);
    ASSERT_GT(n, 0);
    const std::string info = text;
    EXPECT_NE(info.find("Format: mov,mp4"), std::string::npos) << info;
    EXPECT_NE(info.find("Video: h264 1280*720 30.000 fps"), std::string::npos) << info;
    EXPECT_NE(info.find("Audio: aac 48000 Hz 2 ch"), std::string::npos) << info;
    // A short buffer gets a terminated prefix; the result still tells the full length.
    char small[8];
    // Eight bytes hold seven characters and the terminator, while the return value stays n, so a
    // caller can size a second buffer.
    EXPECT_EQ(qv_media_info(CodedClip().c_str(), small, sizeof small), n);
    EXPECT_EQ(std::string(small), info.substr(0, 7));
    LogCapture log;
    EXPECT_EQ(qv_media_info("/nonexistent/file.mp4", text, sizeof text), 0);
    // The buffer still held the clip's description; a failed call must empty it.
    EXPECT_STREQ(text, "");
}

TEST(VideoDecoder, ATruncatedFileDecodesWhatItHolds) {
    // With the index at the front, a file cut short still opens; decoding stops where the data does.
    const fs::path dir = TempDir("truncfast");
    const fs::path fast = dir / "fast.mp4";
    // Run is qualified because testing::Test has a private member of that name, which would be
    // found first inside a test body. Streams are copied, not encoded again, so the frames keep
    // their cells.
    ASSERT_EQ(QvTest::Run("ffmpeg -v error -y -i '" + CodedClip().string() + "' -c copy -movflags +faststart '" +
                          fast.string() + "'"),
              0);
    std::string bytes;
    {
        std::ifstream in(fast, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const fs::path cut = dir / "cut.mp4";
    std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 2));
    Decoder d(qv_vdec_open(cut.c_str(), 0.25f, 0));
    ASSERT_TRUE(d);
    int frames = 0, last = -1;
    while (const uint8_t* rgb = qv_vdec_next(d.get(), nullptr)) {
        last = FrameIndex(rgb, 320, 180);
        ++frames;
    }
    EXPECT_GT(frames, 30);
    EXPECT_LT(frames, 300);
    // Frames count from 0, so with no gap the last index is one less than the count: 140 frames
    // would end at 139.
    EXPECT_EQ(last, frames - 1);
    // Seeking into the missing part gives the last frame that exists, or nothing; never a crash.
    double t = 0.0;
    if (const uint8_t* rgb = qv_vdec_seek(d.get(), 9.5, true, &t)) {
        EXPECT_LE(FrameIndex(rgb, 320, 180), last);
    }
    // After the seek into the missing half the handle must still work: 0.5 s is frame 15, which
    // the file holds.
    const uint8_t* early = qv_vdec_seek(d.get(), 0.5, true, &t);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(FrameIndex(early, 320, 180), 15);
}
