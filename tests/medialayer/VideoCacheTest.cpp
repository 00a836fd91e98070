// Frames a video layer takes from elsewhere than its decoder's next frame: the prefetch file made
// ahead of time, and the frames a time effect shifts to, decoded into the effect's cache.
#include "MediaLayerFixture.h"

#include "model/nodes/draw/TimeEffectKinds.h"
#include "model/nodes/media/DataSpeedRamp.h"
#include "model/params/PFloat.h"
#include "model/playback/PrefetchManager.h"
#include "model/playback/Prefetcher.h"

using namespace QvTest;
using Quorvel::Data::DataTimeEcho;
using Quorvel::Native::QVAssetVideo;

namespace {

class VideoCache : public MediaLayerTest {
protected:
    void TearDown() override {
        PrefetchManager::Clean();
        MediaLayerTest::TearDown();
    }

    // A prefetch file for `file` whose slot k is painted 250 - k, unlike any decoded frame (8k).
    static std::shared_ptr<Prefetcher> Prefetch(const std::string& file, int slots) {
        QVAssetVideo panel(1.0f, nullptr); // the prefetch panel's own decoder, without a layer
        EXPECT_TRUE(panel.Init(file));
        auto p = PrefetchManager::GetPrefetcher(panel, true);
        EXPECT_TRUE(p);
        if (!p) return nullptr;
        std::vector<std::uint8_t> frame(static_cast<size_t>(p->Size()));
        for (int k = 0; k < slots; ++k) {
            std::fill(frame.begin(), frame.end(), static_cast<std::uint8_t>(250 - k));
            EXPECT_TRUE(p->Save(frame.data()));
        }
        return p;
    }

    // The centre of the picture the layer shows after a frame request at world time t.
    static int Picture(NodeMediaVideo& v, float t) {
        v.Fetch(t);
        EXPECT_TRUE(WaitFor([&] { return !v.IsLoading(); }));
        v.RefreshNativeTex(t);
        EXPECT_TRUE(v.TimeInterpolation(t));
        auto tex = std::dynamic_pointer_cast<Engine::Texture2D>(v.AssetVideo->GetTexture());
        return tex ? Centre(tex->RawData().data()) : -1;
    }
};

} // namespace

TEST_F(VideoCache, APrefetchFileServesTheFramesItCovers) {
    TempDir dir;
    std::string file = GreyClip(dir, "30");
    ASSERT_FALSE(file.empty());
    auto v = VideoLayer(*root, file);
    ASSERT_TRUE(Prefetch(file, 20)); // frames 0 to 19

    const auto serial = v->AssetVideo->FrameSerial();
    EXPECT_EQ(Picture(*v, 10.0f / 30.0f), 240) << "slot 10";
    EXPECT_TRUE(v->AssetVideo->ShowsPrefetch());
    EXPECT_EQ(v->AssetVideo->GetRawTexture(), v->AssetVideo->GetTexture()) << "the raw frame is the cached one";
    EXPECT_EQ(v->lastPlayTime_, NodeMediaVideo::kNoPlayTime) << "the layer forgets its time, so the next request seeks";
    EXPECT_EQ(v->AssetVideo->FrameSerial(), serial) << "the decoder is left alone";
    EXPECT_EQ(Picture(*v, 11.0f / 30.0f), 239);

    EXPECT_EQ(Picture(*v, 25.0f / 30.0f), 200) << "past the written slots the decoder shows frame 25";
    EXPECT_FALSE(v->AssetVideo->ShowsPrefetch());
    EXPECT_EQ(Picture(*v, 12.0f / 30.0f), 238) << "and the file again once it covers the time";

    // Exports and in-order decoding never read the file.
    NodeServices::Get().IsExporting = [] { return true; };
    EXPECT_NEAR(Picture(*v, 5.0f / 30.0f), 40, 3);
    NodeServices::Reset();
    v->AssetVideo->FetchAhead = true;
    EXPECT_NEAR(Picture(*v, 6.0f / 30.0f), 48, 3);
    v->AssetVideo->FetchAhead = false;

    // A new render size drops the prefetch texture; the next refresh makes it again.
    EXPECT_EQ(Picture(*v, 3.0f / 30.0f), 247);
    v->ResetRT(false);
    EXPECT_FALSE(v->AssetVideo->ShowsPrefetch());
    EXPECT_EQ(Picture(*v, 4.0f / 30.0f), 246);

    // The pool is keyed by path: a layer of another file decodes.
    PrefetchManager::DeletePrefetcher(*v->AssetVideo);
    EXPECT_NEAR(Picture(*v, 8.0f / 30.0f), 64, 3);
}

TEST_F(VideoCache, ATimeEffectDecodesTheFramesItShiftsTo) {
    TempDir dir;
    std::string file = GreyClip(dir, "30");
    ASSERT_FALSE(file.empty());
    auto v = VideoLayer(*root, file);
    auto echo = std::make_shared<DataTimeEcho>(v.get()); // 6 moments, 0.05 s (1.5 frames) apart
    v->Props->push_back(echo);

    FetchShown(*v, 0.2f); // the first request seeks
    EXPECT_TRUE(echo->ShiftTextures.empty());
    const float t = 7.0f / 30.0f;
    v->Fetch(t); // a short step forward decodes through the effect
    EXPECT_FLOAT_EQ(v->lastPlayTime_, t);
    const auto times = echo->GetShiftTimes(v->ToWorldTime(t, true), v->AssetVideo->Duration);
    ASSERT_EQ(echo->ShiftTextures.size(), times.size());
    for (float s : times) {
        auto* cached = echo->GetShiftTexture(s, false);
        ASSERT_TRUE(cached) << s;
        const int frame = static_cast<int>(std::floor(s * 30.0f + 1e-3f));
        EXPECT_NEAR(Centre(cached->Texture2D->RawData().data()), 8 * frame, 3) << "the frame at " << s << " s";
    }

    // Cached moments are not decoded again: one echo interval on, only the last moment is new.
    const auto serial = v->AssetVideo->FrameSerial();
    v->Fetch(t + 0.05f);
    EXPECT_EQ(v->AssetVideo->FrameSerial(), serial + 1) << "only the one new moment";

    // With frame blending, or the effect hidden, the layer decodes its own next frame.
    for (int mode : {0, 1}) {
        echo->ReleaseTextures();
        if (mode == 0) v->TimeInterp = NodeMediaVideo::ETimeInterpolation::FrameBlending;
        else echo->Hided = true;
        v->Fetch(0.5f);
        WaitFor([&] { return !v->IsLoading(); });
        v->Fetch(0.5f + 1.0f / 30.0f);
        WaitFor([&] { return !v->IsLoading(); });
        EXPECT_TRUE(echo->ShiftTextures.empty()) << mode;
        v->TimeInterp = NodeMediaVideo::ETimeInterpolation::FrameSampling;
        echo->Hided = false;
    }
}

TEST_F(VideoCache, ASpeedRampMovesTheEffectsBaseTime) {
    TempDir dir;
    std::string file = GreyClip(dir, "30");
    ASSERT_FALSE(file.empty());
    auto v = VideoLayer(*root, file);
    auto ramp = std::make_shared<Quorvel::Data::DataSpeedRamp>(v.get());
    v->Props->push_back(ramp);
    ramp->Speed()->Value = 2.0f;
    ramp->RebuildCache(false);
    auto echo = std::make_shared<DataTimeEcho>(v.get());
    v->Props->push_back(echo);
    v->ResetTimeData(0.2f);
    const auto times = echo->GetShiftTimes(0.2f, v->AssetVideo->Duration);
    ASSERT_FALSE(times.empty());
    EXPECT_NEAR(times.front(), ramp->MapTime(0.2f), 1e-5f) << "twice the layer time";
    EXPECT_NEAR(times.front(), 0.4f, 1e-4f);
}
