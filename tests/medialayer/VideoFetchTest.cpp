// A video layer's requests to its decoder, on clips made by ffmpeg whose frame k is painted k * 8.
#include "MediaLayerFixture.h"

#include "media/native/QVNative.h"
#include "model/params/PFloat.h"
#include "model/nodes/media/DataSpeedRamp.h"
#include "model/nodes/media/DataTimeRemap.h"

using namespace QvTest;
using Quorvel::Native::QVAssetVideo;

namespace {

// Drives a video layer through its decoder and tells by one grey level which frame came out. The
// tests make a clip in a temporary directory, put a layer on it or on a damaged copy, and request
// times; a picture is then compared with eight times the expected frame. A second probe is the
// frame serial: if it stays the same across a request, the decoder was left alone. The last play
// time shows whether the layer still knows its position in the media or has forgotten it.
class VideoFetch : public MediaLayerTest {
protected:
    static std::string Clip(const TempDir& dir, const std::string& rate) { return GreyClip(dir, rate); }

    std::shared_ptr<NodeMediaVideo> Layer(const std::string& file) { return VideoLayer(*root, file); }

    static int Shown(NodeMediaVideo& v, float t) { return FetchShown(v, t); }
};

} // namespace

TEST_F(VideoFetch, FrameKIsTheFrameAtKOverFps) {
    TempDir dir;
    for (std::string rate : {"30", "30000/1001"}) {
        std::string file = Clip(dir, rate);
        ASSERT_FALSE(file.empty()) << "ffmpeg could not make the clip";
        auto v = Layer(file);
        // Request times sit right on frame starts, where a rounding slip would pick the frame
        // before. Neighbouring frames differ by 8 grey levels, so a tolerance of 3 still tells
        // them apart.
        const double fps = rate == "30" ? 30.0 : 30000.0 / 1001.0;
        // Forward steps, jumps, a step back and the last frame.
        for (int k : {0, 1, 2, 3, 7, 20, 5, 4, 29}) {
            const float t = static_cast<float>(k / fps);
            EXPECT_NEAR(Shown(*v, t), 8 * k, 3) << "frame " << k << " at " << rate << " fps";
            EXPECT_NEAR(v->AssetVideo->CurFrameTime(), k / fps, 1e-3);
        }
        root->ChildList->clear();
    }
}

TEST_F(VideoFetch, RequestsThatNeedNoDecodeLeaveTheDecoderAlone) {
    TempDir dir;
    std::string file = Clip(dir, "30");
    ASSERT_FALSE(file.empty());
    auto v = Layer(file);
    // The layer now starts at 1 s, so world time 1.1 is media time 0.1, which is frame 3 and grey
    // 24. The clip lasts one second, so the layer ends at 2 and the requests at 0.5 and 2.5 both
    // miss it.
    v->TimeLine->Pos = 1.0f;
    EXPECT_NEAR(Shown(*v, 1.1f), 24, 3);
    const auto serial = v->AssetVideo->FrameSerial();
    EXPECT_NEAR(Shown(*v, 1.1f), 24, 3);
    EXPECT_EQ(v->AssetVideo->FrameSerial(), serial) << "the same time asks for nothing";
    v->Fetch(0.5f);
    EXPECT_EQ(v->AssetVideo->FrameSerial(), serial) << "before the layer: out of range";
    v->Fetch(2.5f);
    EXPECT_EQ(v->AssetVideo->FrameSerial(), serial) << "after the layer: out of range";

    // A remap that points before the media forgets the last time, so the next request seeks.
    auto remap = std::make_shared<Quorvel::Data::DataTimeRemap>(v.get(), true);
    v->Props->push_back(remap);
    remap->Remap()->Value = -1.0f; // outside the clamp: as an expression could make it
    remap->Remap()->Clamp = false;
    v->Fetch(1.2f);
    EXPECT_EQ(v->lastPlayTime_, NodeMediaVideo::kNoPlayTime);
    EXPECT_EQ(v->AssetVideo->FrameSerial(), serial);
    remap->Remap()->Value = 0.5f;
    // The remap value is a fraction of the duration: 0.5 of one second is frame 15, grey 120.
    EXPECT_NEAR(Shown(*v, 1.2f), 120, 3) << "the remap picks the middle of the media";
    // The layer remembers the media time after the remap, not the world time 1.2 it was asked for.
    EXPECT_FLOAT_EQ(v->lastPlayTime_, 0.5f * v->AssetVideo->Duration);
}

TEST_F(VideoFetch, ASpeedRampDrivesTheMediaTime) {
    TempDir dir;
    std::string file = Clip(dir, "30");
    ASSERT_FALSE(file.empty());
    auto v = Layer(file);
    auto ramp = std::make_shared<Quorvel::Data::DataSpeedRamp>(v.get());
    v->Props->push_back(ramp);
    ramp->Speed()->Value = 2.0f;
    // Speed is written straight into Value, so the ramp's cache is rebuilt by hand before a time
    // is mapped through it. At speed 2, 5/30 s becomes 10/30 s.
    ramp->RebuildCache(false);
    EXPECT_NEAR(Shown(*v, 5.0f / 30.0f), 80, 3) << "frame 10 at double speed";
    EXPECT_NEAR(v->MapbackTime(5.0f / 30.0f), 10.0f / 30.0f, 1e-5f);
}

TEST_F(VideoFetch, ADecoderFreedPastTheEndOpensAgain) {
    TempDir dir;
    std::string file = Clip(dir, "30");
    ASSERT_FALSE(file.empty());
    auto v = Layer(file);
    NodeServices::Get().IsExporting = [] { return true; };
    EXPECT_NEAR(Shown(*v, 0.2f), 48, 3);
    // The range query itself frees the decoder here; no fetch takes part.
    EXPECT_FALSE(v->TimeInRange(3.0f, true));
    EXPECT_EQ(v->AssetVideo->Handle(), nullptr) << "past its end in an export the decoder is freed";
    EXPECT_NEAR(Shown(*v, 0.4f), 96, 3) << "and opens again when the layer is needed";
}

TEST_F(VideoFetch, MissingTruncatedAndUnsupportedFilesGiveAnEmptyLayer) {
    TempDir dir;
    std::string good = Clip(dir, "30");
    ASSERT_FALSE(good.empty());
    std::string truncated = dir.File("truncated.mp4");
    {
        std::ifstream in(good, std::ios::binary);
        std::vector<char> head(600);
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        // The unnamed stream closes at the end of the statement, so the bytes are written out
        // before Init opens the file. Using gcount keeps the copy to what was really read.
        std::ofstream(truncated, std::ios::binary).write(head.data(), in.gcount());
    }
    std::string text = dir.File("notes.mp4");
    std::ofstream(text) << "not a video at all\n";
    for (const std::string& file : {dir.File("missing.mp4"), truncated, text}) {
        auto asset = std::make_shared<QVAssetVideo>(1.0f, nullptr);
        EXPECT_FALSE(asset->Init(file)) << file;
        EXPECT_TRUE(asset->LinkBroken);
        // The layer is built on the asset whose Init failed, so the calls below run without an
        // open decoder.
        auto v = Node::New<NodeMediaVideo>(asset, nullptr);
        root->AddChild(v);
        for (float t : {0.0f, 0.1f, 5.0f}) v->Fetch(t);
        EXPECT_FALSE(v->IsLoading());
        v->RefreshNativeTex(0.1f);
        EXPECT_TRUE(v->TimeInterpolation(0.1f));
        EXPECT_EQ(v->AssetVideo->dataPtr(), nullptr);
        EXPECT_EQ(v->GetSize(false), glm::vec2(0.0f));
        // The layer shows the broken-link checker: magenta and black cells.
        auto pic = std::dynamic_pointer_cast<Engine::Texture2D>(v->AssetVideo->GetTexture());
        ASSERT_TRUE(pic) << file;
        const auto& px = pic->RawData();
        ASSERT_GE(px.size(), 6u);
        // Six bytes are the first two RGB pixels, one from each kind of cell.
        EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3], px[4], px[5]}),
                  (std::vector<int>{255, 0, 255, 0, 0, 0}));
        v->Release();
    }
}

TEST_F(VideoFetch, ThumbnailsComeFromASecondSmallDecoder) {
    TempDir dir;
    std::string file = Clip(dir, "30");
    ASSERT_FALSE(file.empty());
    auto v = Layer(file);
    ASSERT_TRUE(v->InitPreviewData(4, v->AssetVideo.get(), file));
    ASSERT_TRUE(v->AssetPreview);
    EXPECT_FLOAT_EQ(v->AssetPreview->Res, 1.0f) << "64 / 64 pixels: the short side is already 64";
    EXPECT_EQ(v->AssetPreview->RawPreviewDatas.size(), 4u);
    EXPECT_FALSE(v->InitPreviewData(4, v->AssetVideo.get(), file)) << "a second call without a release";
    bool done = false;
    v->RetrievePreviewFrames(4, 0.0f, 0.9f, [&] { done = true; });
    // Waits for the callback and for the retrieval flag, since the check below reads the buffers
    // the retrieval fills.
    ASSERT_TRUE(WaitFor([&] { return done && !v->AssetPreview->IsRetrievingPreview(); }));
    ASSERT_EQ(v->AssetPreview->RawPreviewDatas.size(), 4u);
    // Four frames from 0 to 0.9 s fall at 0, 0.3, 0.6 and 0.9, so slot 3 is frame 27. The index is
    // row 32, column 32 of a 64-pixel-wide RGB picture, its centre.
    EXPECT_NEAR(v->AssetPreview->RawPreviewDatas[3][(32 * 64 + 32) * 3], 8 * 27, 3) << "evenly spaced up to 0.9 s";
    EXPECT_NEAR(Shown(*v, 0.1f), 24, 3) << "the main decoder is untouched";
}

TEST_F(VideoFetch, ReleasingFreesTheAssetsOnlyWhenTheDecoderIsOpen) {
    TempDir dir;
    std::string file = Clip(dir, "30");
    ASSERT_FALSE(file.empty());
    auto v = Layer(file);
    v->AssetPreview = std::make_shared<QVAssetVideo>(0.1f, nullptr);
    ASSERT_TRUE(v->AssetPreview->Init(file));
    // Only the main decoder is closed; the preview stays open. Release decides by the main handle,
    // so it skips the preview too until the main decoder has been opened again.
    v->AssetVideo->ReleaseNative();
    v->Release();
    EXPECT_NE(v->AssetPreview->Handle(), nullptr) << "a closed decoder: nothing freed";
    ASSERT_TRUE(v->AssetVideo->Init(file));
    v->Release();
    EXPECT_EQ(v->AssetVideo->Handle(), nullptr);
    EXPECT_EQ(v->AssetPreview->Handle(), nullptr);
}
