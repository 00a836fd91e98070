/*
 * Encodes short made-up clips through the native encoder and checks the files from outside:
 * ffprobe reads the stream headers, and the native decoders read back pictures and sound. Params
 * gives the common settings; a test then sets the output path and the few fields it is about.
 * Where the order of frames matters, the picture carries its number as black and white cells, so a
 * decoded frame can be matched with the one sent in. Files are probed or decoded only after
 * qv_enc_close has returned 1, because the final name appears only then.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <vector>

#include "NativeFixtures.h"
#include "media/native/QVNative.h"

using namespace QvTest;

namespace {

// The path field stays null here: callers pass a std::string, which becomes a temporary fs::path,
// and a pointer into that would dangle after the call. Callers must set p.path from a string they
// keep alive.
qv_enc_params Params(const fs::path& path, int width, int height, double fps) {
    qv_enc_params p{};
    p.path = nullptr;
    p.width = width;
    p.height = height;
    p.fps = fps;
    p.codec = QV_CODEC_H264;
    p.crf = 28;
    p.bitrate_mbps = 5.0;
    p.preset = "ultrafast";
    p.profile = "high";
    p.pixel_format = QV_PIXEL_RGBA;
    p.audio_rate = 44100;
    p.audio_channels = 2;
    p.audio_bitrate = 128000;
    (void)path;
    return p;
}

// RGBA picture carrying `index` in the same cells as the decoding fixtures.
std::vector<uint8_t> IndexPicture(int width, int height, int index) {
    // The drawing helper writes three bytes per pixel, so the picture is drawn as RGB first and
    // then widened; the alpha bytes keep the 255 they are filled with.
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    DrawFrameIndex(rgb.data(), width, height, index);
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 255);
    for (size_t i = 0, n = size_t(width) * height; i < n; ++i)
        for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = rgb[i * 3 + c];
    return rgba;
}

// Left: a 440 Hz tone; right: silence. Values counted over the whole stream.
float ToneValue(int64_t position) {
    // Positions count interleaved values, so even ones are left and odd ones right, and position /
    // 2 is the sample number. Position 88200 is left sample 44100, one second into the tone.
    if (position % 2) return 0.0f;
    return 0.5f * float(std::sin(2.0 * std::numbers::pi * 440.0 * double(position / 2) / 44100.0));
}

// Mean square of one channel of interleaved stereo. A sine of amplitude 0.5 gives 0.5 * 0.5 / 2 =
// 0.125. Empty input gives 0 / 0, a NaN that fails the comparisons made with it.
double Energy(const std::vector<float>& pcm, int channel) {
    double e = 0.0;
    for (size_t i = size_t(channel); i < pcm.size(); i += 2) e += double(pcm[i]) * pcm[i];
    return e / double(pcm.size() / 2);
}

// A read counts stereo pairs, so n of them are n * 2 floats in the chunk. A file that cannot be
// opened gives an empty vector, and a negative result ends the loop just as the end of the stream
// does.
std::vector<float> DecodeAll(const fs::path& path) {
    std::vector<float> pcm;
    qv_adec* a = qv_adec_open(path.c_str(), 44100, 2);
    if (!a) return pcm;
    std::vector<float> chunk(4096 * 2);
    int64_t n;
    while ((n = qv_adec_read(a, chunk.data(), 4096)) > 0) pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + n * 2);
    qv_adec_close(a);
    return pcm;
}

} // namespace

// Ten seconds of video and sound: 44100 / 30 = 1470 stereo pairs, or 2940 values, belong to each
// frame.
TEST(Encoder, ThreeHundredFramesWithStreamedAudioGiveAStandardMp4) {
    const fs::path dir = TempDir("encode");
    const std::string out = (dir / "export.mp4").string();
    qv_enc_params p = Params(out, 1280, 720, 30.0);
    p.path = out.c_str();
    p.preset = "veryfast"; // x264's profile is a ceiling: ultrafast never uses High's tools
    qv_enc* e = qv_enc_open(&p);
    ASSERT_NE(e, nullptr);
    // Packs of 2940 values per frame, handed in with odd lengths: 2939 and 2941 alternately.
    int64_t position = 0;
    std::vector<float> pack;
    std::vector<uint8_t> picture;
    for (int k = 0; k < 300; ++k) {
        // The picture is redrawn at every thirtieth frame only, so the index read back later is
        // meaningful at multiples of 30; frame 31 would still show 30.
        if (k % 30 == 0) picture = IndexPicture(1280, 720, k);
        // An odd count cuts a stereo pair in two. Frame 0 hands in 2939 values, ending on a left
        // one, and its right partner comes first in the next pack. Two packs together make 5880
        // values, so after 300 frames exactly 441000 pairs have gone in.
        const int count = k % 2 ? 2941 : 2939;
        pack.resize(size_t(count));
        for (int i = 0; i < count; ++i) pack[size_t(i)] = ToneValue(position + i);
        position += count;
        ASSERT_EQ(qv_enc_frame(e, k, picture.data(), pack.data(), count), 1) << k;
    }
    // Only the temporary file exists until the encoder is closed.
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(fs::exists(out + ".part"));
    ASSERT_EQ(qv_enc_close(e), 1);
    EXPECT_TRUE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out + ".part"));

    const auto streams = ProbeStreams(out);
    ASSERT_EQ(streams.size(), 2u);
    // Either stream may come first in the file, so they are told apart by type.
    const auto& v = streams[0].at("codec_type") == "video" ? streams[0] : streams[1];
    const auto& a = streams[0].at("codec_type") == "video" ? streams[1] : streams[0];
    EXPECT_EQ(v.at("codec_name"), "h264");
    EXPECT_EQ(v.at("profile"), "High");
    EXPECT_EQ(v.at("width"), "1280");
    EXPECT_EQ(v.at("height"), "720");
    EXPECT_EQ(v.at("r_frame_rate"), "30/1");
    EXPECT_EQ(v.at("avg_frame_rate"), "30/1");
    EXPECT_EQ(v.at("nb_frames"), "300");
    EXPECT_EQ(a.at("codec_name"), "aac");
    EXPECT_EQ(a.at("sample_rate"), "44100");
    EXPECT_EQ(a.at("channels"), "2");

    // Frame k decodes as frame k.
    qv_vdec* d = qv_vdec_open(out.c_str(), 0.5f, 0);
    ASSERT_NE(d, nullptr);
    for (int k : {0, 30, 150, 270}) {
        const uint8_t* rgb = qv_vdec_seek(d, k / 30.0, true, nullptr);
        ASSERT_NE(rgb, nullptr);
        // At half scale the decoder gives 640 x 360, where FrameIndex reads cells of 48 pixels
        // instead of 96.
        EXPECT_EQ(FrameIndex(rgb, 640, 360), k);
    }
    qv_vdec_close(d);

    // The odd pack lengths never moved the tone to the right channel.
    const std::vector<float> pcm = DecodeAll(out);
    // AAC works in blocks of 1024 samples and may pad the ends, so the length may be off by two
    // blocks.
    EXPECT_NEAR(double(pcm.size()) / 2.0, 441000.0, 2048.0);
    EXPECT_NEAR(Energy(pcm, 0), 0.125, 0.02);
    // One value lost or added between packs would swap the channels from there on and put the
    // tone's energy on the right.
    EXPECT_LT(Energy(pcm, 1), 1e-5);
}

// A repeated frame shows the picture encoded last, as handing that picture over again does;
// nothing to repeat before the first picture.
TEST(Encoder, ARepeatedFrameShowsThePictureBeforeIt) {
    const fs::path dir = TempDir("encode-repeat");
    // Frames 0..9 picture 0, 10..19 picture 10: once every frame handed over, once only at 0 and 10.
    const auto encode = [&](const std::string& out, bool repeat) {
        qv_enc_params p = Params(out, 640, 360, 30.0);
        p.path = out.c_str();
        qv_enc* e = qv_enc_open(&p);
        if (!e) return false;
        // The refused repeat must not use up number 0, since the loop sends its first real frame
        // under that number.
        EXPECT_EQ(qv_enc_repeat(e, 0, nullptr, 0), 0);
        std::vector<uint8_t> picture;
        for (int k = 0; k < 20; ++k) {
            const bool fresh = k % 10 == 0;
            if (fresh) picture = IndexPicture(640, 360, k);
            const int ok = repeat && !fresh ? qv_enc_repeat(e, k, nullptr, 0)
                                            : qv_enc_frame(e, k, picture.data(), nullptr, 0);
            EXPECT_EQ(ok, 1) << k;
        }
        EXPECT_EQ(qv_enc_repeat(e, 19, nullptr, 0), 0) << "numbers still increase";
        return qv_enc_close(e) == 1;
    };
    const std::string handed = (dir / "handed.mp4").string(), repeated = (dir / "repeated.mp4").string();
    ASSERT_TRUE(encode(handed, false));
    ASSERT_TRUE(encode(repeated, true));
    const auto streams = ProbeStreams(repeated);
    ASSERT_FALSE(streams.empty());
    EXPECT_EQ(streams[0].at("nb_frames"), "20");
    qv_vdec* a = qv_vdec_open(handed.c_str(), 1.0f, 0);
    qv_vdec* b = qv_vdec_open(repeated.c_str(), 1.0f, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (int k : {0, 5, 9, 10, 15, 19}) {
        const uint8_t* want = qv_vdec_seek(a, k / 30.0, true, nullptr);
        ASSERT_NE(want, nullptr);
        const std::vector<uint8_t> wanted(want, want + 640 * 360 * 3);
        const uint8_t* got = qv_vdec_seek(b, k / 30.0, true, nullptr);
        ASSERT_NE(got, nullptr);
        // Both files come from the same settings and pictures, so the decoded bytes must match
        // exactly, with no tolerance.
        EXPECT_EQ(std::vector<uint8_t>(got, got + 640 * 360 * 3), wanted) << k;
        // The index is read only while picture 0 is shown. DrawFrameIndex paints 96-pixel cells at
        // any size, but FrameIndex looks for 48-pixel ones at this width: picture 10, with bits 1
        // and 3 white, would read as 204, while the all-black cells of picture 0 read as 0 either
        // way.
        if (k < 10) EXPECT_EQ(FrameIndex(got, 640, 360), 0) << k;
    }
    qv_vdec_close(a);
    qv_vdec_close(b);
}

// Pictures already in the video's planes go in as they are, rows top first, whatever row order
// and pixel format the encoder was opened with; RGBA frames still go in beside them.
TEST(Encoder, PlanesGoInAsTheyAreBesideConvertedFrames) {
    const fs::path dir = TempDir("encode-planes");
    const std::string out = (dir / "planes.mp4").string();
    qv_enc_params p = Params(out, 64, 48, 30.0);
    p.path = out.c_str();
    // A low crf means little loss, which lets the grey levels below be checked to within 4.
    p.crf = 10;
    p.bottom_up = 1;
    qv_enc* e = qv_enc_open(&p);
    ASSERT_NE(e, nullptr);
    // The top half light grey, the bottom half dark, no colour.
    std::vector<uint8_t> planes(64 * 48 * 3 / 2, 128);
    // The first 64 * 48 bytes are brightness, one per pixel. The two colour planes after them, a
    // quarter of that size each, keep the neutral value 128.
    for (int y = 0; y < 48; ++y) std::fill_n(planes.begin() + y * 64, 64, y < 24 ? 200 : 40);
    // A missing picture is refused without using up its number: the next call sends frame 0 again
    // and succeeds.
    EXPECT_EQ(qv_enc_frame_planes(e, 0, nullptr, nullptr, 0), 0) << "no picture";
    EXPECT_EQ(qv_enc_frame_planes(e, 0, planes.data(), nullptr, 0), 1);
    std::vector<uint8_t> red(64 * 48 * 4, 0);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    EXPECT_EQ(qv_enc_frame(e, 1, red.data(), nullptr, 0), 1);
    // Both ways of handing in a picture share one frame count, so number 1 is already taken by the
    // RGBA frame.
    EXPECT_EQ(qv_enc_frame_planes(e, 1, planes.data(), nullptr, 0), 0) << "numbers still increase";
    ASSERT_EQ(qv_enc_close(e), 1);
    qv_vdec* d = qv_vdec_open(out.c_str(), 1.0f, 0);
    ASSERT_NE(d, nullptr);
    const uint8_t* px = qv_vdec_seek(d, 0.0, true, nullptr);
    ASSERT_NE(px, nullptr);
    // Rows 4 and 44 lie far from the edge at row 24, where compression blurs the two greys
    // together.
    const uint8_t* top = px + (4 * 64 + 32) * 3;
    const uint8_t* bottom = px + (44 * 64 + 32) * 3;
    for (int c = 0; c < 3; ++c) {
        // Video brightness runs from 16 to 235, so it is stretched by 255 / 219: 200 comes back as
        // about 214 and 40 as about 27.
        EXPECT_NEAR(top[c], (200 - 16) * 255 / 219, 4) << "light on top, channel " << c;
        EXPECT_NEAR(bottom[c], (40 - 16) * 255 / 219, 4) << "dark at the bottom, channel " << c;
    }
    px = qv_vdec_seek(d, 1.0 / 30.0, true, nullptr);
    ASSERT_NE(px, nullptr);
    EXPECT_GT(px[(24 * 64 + 32) * 3], 200) << "the RGBA frame after it";
    qv_vdec_close(d);
}

TEST(Encoder, FractionalRatesUseExactTimeBases) {
    const fs::path dir = TempDir("ntsc");
    struct Case {
        double fps;
        const char* rate;
    };
    // The rounded rates stand for exact fractions: 30000 / 1001 is 29.97003, not 29.97. The last
    // case shows that a whole rate stays whole.
    for (const Case& c :
         {Case{29.97, "30000/1001"}, Case{23.976, "24000/1001"}, Case{59.94, "60000/1001"}, Case{25.0, "25/1"}}) {
        const std::string out = (dir / ("clip" + std::to_string(c.fps) + ".mp4")).string();
        qv_enc_params p = Params(out, 160, 96, c.fps);
        p.path = out.c_str();
        // A rate of zero asks for no audio track, hence the single stream expected below.
        p.audio_rate = 0;
        qv_enc* e = qv_enc_open(&p);
        ASSERT_NE(e, nullptr);
        const std::vector<uint8_t> picture(160 * 96 * 4, 128);
        for (int k = 0; k < 12; ++k) ASSERT_EQ(qv_enc_frame(e, k, picture.data(), nullptr, 0), 1);
        ASSERT_EQ(qv_enc_close(e), 1);
        const auto streams = ProbeStreams(out);
        ASSERT_EQ(streams.size(), 1u) << "no audio track was asked for";
        EXPECT_EQ(streams[0].at("r_frame_rate"), c.rate) << c.fps;
        EXPECT_EQ(streams[0].at("nb_frames"), "12");
        // The last frame starts exactly at 11 / fps.
        qv_vdec* d = qv_vdec_open(out.c_str(), 1.0f, 0);
        ASSERT_NE(d, nullptr);
        qv_video_info info{};
        qv_vdec_info(d, &info);
        double t = 0.0;
        // 100 seconds is far past the end of twelve frames; the inexact seek then settles on the
        // last frame and reports its time.
        ASSERT_NE(qv_vdec_seek(d, 100.0, false, &t), nullptr);
        // The leading 11.0 keeps the division in floating point. For 30000/1001 the time is 11 *
        // 1001 / 30000 = 0.367033 seconds.
        EXPECT_NEAR(t, 11.0 * info.fps_den / info.fps_num, 1e-6);
        qv_vdec_close(d);
    }
}

TEST(Encoder, HevcWhenAsked) {
    const fs::path dir = TempDir("hevc");
    const std::string out = (dir / "hevc.mp4").string();
    qv_enc_params p = Params(out, 128, 72, 30.0);
    p.path = out.c_str();
    p.codec = QV_CODEC_HEVC;
    p.profile = "main";
    p.preset = "ultrafast";
    qv_enc* e = qv_enc_open(&p);
    ASSERT_NE(e, nullptr);
    const std::vector<uint8_t> picture(128 * 72 * 4, 90);
    const std::vector<float> audio(2940, 0.0f);
    for (int k = 0; k < 10; ++k) ASSERT_EQ(qv_enc_frame(e, k, picture.data(), audio.data(), 2940), 1);
    ASSERT_EQ(qv_enc_close(e), 1);
    const auto streams = ProbeStreams(out);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("codec_name"), "hevc");
    // MP4 allows two tags for HEVC, and some players accept only hvc1.
    EXPECT_EQ(streams[0].at("codec_tag_string"), "hvc1");
    EXPECT_EQ(streams[0].at("profile"), "Main");
}

TEST(Encoder, AbortedOrFailedExportsLeaveNoFile) {
    const fs::path dir = TempDir("abort");
    const std::string out = (dir / "aborted.mp4").string();
    qv_enc_params p = Params(out, 64, 64, 30.0);
    p.path = out.c_str();
    qv_enc* e = qv_enc_open(&p);
    ASSERT_NE(e, nullptr);
    const std::vector<uint8_t> picture(64 * 64 * 4, 10);
    ASSERT_EQ(qv_enc_frame(e, 0, picture.data(), nullptr, 0), 1);
    // Frame numbers must increase; a repeat is refused and logged without spoiling the file.
    {
        // The capture lives in a block of its own, so the native log is released before the export
        // is abandoned.
        LogCapture log;
        EXPECT_EQ(qv_enc_frame(e, 0, picture.data(), nullptr, 0), 0);
        EXPECT_TRUE(log.Contains("does not follow"));
    }
    qv_enc_abort(e);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out + ".part"));

    // An existing file under the final name survives an abandoned export of the same name.
    std::ofstream(out) << "previous export";
    // The stream above is a temporary that closes at the end of its statement, so all 15 bytes are
    // on disk before the encoder opens under the same name.
    e = qv_enc_open(&p);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(qv_enc_frame(e, 0, picture.data(), nullptr, 0), 1);
    qv_enc_abort(e);
    EXPECT_EQ(fs::file_size(out), std::string("previous export").size());
}

TEST(Encoder, InvalidSettingsAreRefusedWithAReason) {
    const fs::path dir = TempDir("badenc");
    const std::string out = (dir / "x.mp4").string();
    const std::string unwritable = "/nonexistent-folder/x.mp4";
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything; they work
        // on the settings passed in.
        void (*change)(qv_enc_params&);
        const char* message;
    };
    const Case cases[] = {
        {"odd width", [](qv_enc_params& p) { p.width = 641; }, "must be even"},
        {"zero height", [](qv_enc_params& p) { p.height = 0; }, "must be even"},
        {"no rate", [](qv_enc_params& p) { p.fps = 0.0; }, "frame rate"},
        {"codec", [](qv_enc_params& p) { p.codec = 7; }, "unknown video codec"},
        {"pixels", [](qv_enc_params& p) { p.pixel_format = 9; }, "unknown pixel format"},
        {"audio", [](qv_enc_params& p) { p.audio_channels = 6; }, "unsupported audio"},
        {"preset", [](qv_enc_params& p) { p.preset = "warp-speed"; }, "cannot open libx264"},
        {"no path", [](qv_enc_params& p) { p.path = ""; }, "no output file name"},
    };
    for (const Case& c : cases) {
        qv_enc_params p = Params(out, 640, 360, 30.0);
        p.path = out.c_str();
        // The change must come after p.path is set, or the case without a path would be
        // overwritten. Each case spoils one field of otherwise valid settings, so the message can
        // be tied to it.
        c.change(p);
        // A fresh capture for each case keeps an earlier case's message from satisfying this one.
        LogCapture log;
        EXPECT_EQ(qv_enc_open(&p), nullptr) << c.name;
        EXPECT_TRUE(log.Contains(c.message)) << c.name << ": " << log.All();
    }
    qv_enc_params p = Params(unwritable, 640, 360, 30.0);
    p.path = unwritable.c_str();
    LogCapture log;
    EXPECT_EQ(qv_enc_open(&p), nullptr);
    EXPECT_TRUE(log.Contains("cannot create")) << log.All();
    EXPECT_FALSE(fs::exists(out));
    // Null settings and null handles give the ordinary failure result instead of a crash.
    EXPECT_EQ(qv_enc_open(nullptr), nullptr);
    EXPECT_EQ(qv_enc_frame(nullptr, 0, nullptr, nullptr, 0), 0);
    EXPECT_EQ(qv_enc_close(nullptr), 0);
}
