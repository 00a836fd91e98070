// Frame requests: the stages of the fetch-and-draw cycle, the times each stage is handed, and the
// RGB24 picture a cache-saving request parks.
#include "PlaybackFixture.h"

#include "model/OpenProject.h"

namespace QvTest {
namespace {

using EState = Frame::EState;

// Drives single frame requests by calling Fetch directly, without the manager's Update, and checks
// each stage through what the test layer records. A request made with the manager starts as 'p' in
// its status string, and repeated Fetch calls take it from Pending through Decoding and
// Interpolation to Finished. Once its picture is parked, the entry turns to 'f'. Such a request
// takes its layer from the manager, so Select has to run before Fetch.
class FrameTest : public PlaybackTestBase {};

TEST_F(FrameTest, IdleLayerFinishesInOneCallAndGetsLocalSnappedAndWorldTimes) {
    auto layer = AddLayer(0.51f, 2.0f);
    Select(layer);
    auto f = std::make_shared<Frame>(3, fm.get(), true);
    EXPECT_EQ(fm->StatusData[3], 'p');
    EXPECT_TRUE(f->Fetch());
    EXPECT_EQ(f->State, EState::Finished);
    // Frame 3 at 30 fps is local time 0.1, so the world time is 0.51 + 0.1 = 0.61. On the frame
    // grid that is 18.3 frames, which snaps to 18 / 30 = 0.6.
    const float w = 0.51f + 3.0f / 30.0f;
    ASSERT_EQ(layer->fetchTimes.size(), 1u);
    EXPECT_FLOAT_EQ(layer->fetchTimes[0], 0.6f) << "Fetch gets the world time snapped to the frame grid";
    EXPECT_EQ(layer->refreshTimes, std::vector<float>{3.0f / 30.0f}) << "the texture refresh gets the local time";
    EXPECT_EQ(layer->fetchedTimes, std::vector<float>{w});
    EXPECT_EQ(layer->interpolationTimes, std::vector<float>{w});
    EXPECT_EQ(layer->drawTimes, std::vector<float>{w});
    EXPECT_EQ(fm->StatusData[3], 'f');
    EXPECT_LE(f->StartTime, f->FinishedTime);
    EXPECT_TRUE(f->Fetch()) << "a finished request stays finished";
    EXPECT_EQ(layer->drawTimes.size(), 1u);
}

TEST_F(FrameTest, LoadingForThreeEngineFramesNeedsFourCalls) {
    auto layer = AddLayer();
    layer->loadingFrames = 3;
    Select(layer);
    Frame f(0, fm.get(), true);
    std::vector<EState> states;
    int calls = 0;
    // The first call finds the layer idle, fetches it and uses up one of the three busy answers;
    // the next two calls use up the rest. The fourth returns true and ends the loop uncounted,
    // hence calls + 1 below. The bound of 10 keeps a stuck request from hanging the test.
    while (!f.Fetch() && calls < 10) {
        ++calls;
        states.push_back(f.State);
    }
    EXPECT_EQ(calls + 1, 4);
    EXPECT_EQ(states, (std::vector<EState>{EState::Decoding, EState::Decoding, EState::Decoding}));
    EXPECT_EQ(layer->fetchTimes.size(), 1u);
}

TEST_F(FrameTest, WaitsForLoadingBeforeStartingAndForInterpolationBeforeDrawing) {
    auto layer = AddLayer();
    layer->loadingLeft = 1; // still busy with something else
    layer->interpolationReady = false;
    Select(layer);
    Frame f(0, fm.get(), true);
    // This call uses up the one busy answer, so the request stays Pending and StartTime keeps its
    // zero. The next call can then fetch and get as far as interpolation.
    EXPECT_FALSE(f.Fetch());
    EXPECT_EQ(f.State, EState::Pending);
    EXPECT_EQ(f.StartTime, 0.0f);
    EXPECT_FALSE(f.Fetch());
    EXPECT_EQ(f.State, EState::Interpolation);
    EXPECT_FALSE(f.Fetch());
    EXPECT_TRUE(layer->drawTimes.empty());
    layer->interpolationReady = true;
    EXPECT_TRUE(f.Fetch());
    EXPECT_EQ(layer->fetchTimes.size(), 1u) << "the layer is fetched once";
}

TEST_F(FrameTest, ALayerWithoutTextureIsDrawnWithoutItsFetchedStep) {
    auto layer = AddLayer();
    // RefreshNativeTex now returns false, which skips OnFetched but must not hold back the draw.
    layer->textureReady = false;
    Select(layer);
    LogCapture log;
    Frame f(0, fm.get(), true);
    EXPECT_TRUE(f.Fetch());
    EXPECT_TRUE(layer->fetchedTimes.empty());
    EXPECT_EQ(layer->drawTimes.size(), 1u);
    EXPECT_TRUE(log.Contains("can't get texture, maybe in draining mode?"));
}

TEST_F(FrameTest, NothingHappensBeforeTheOutputExists) {
    auto layer = AddLayer();
    Select(layer);
    // The false pass removes the whole output group, the true pass only its render target. Both
    // pointers are saved first, so the shared project can be put back for the next pass.
    for (bool withGroup : {false, true}) {
        auto rt = Quorvel::OpenProject::Current().Output->RT;
        auto output = Quorvel::OpenProject::Current().Output;
        if (withGroup) Quorvel::OpenProject::Current().Output->RT.reset();
        else Quorvel::OpenProject::Current().Output.reset();
        Frame f(0, fm.get(), true);
        EXPECT_FALSE(f.Fetch());
        EXPECT_EQ(f.State, EState::Pending);
        EXPECT_TRUE(layer->fetchTimes.empty());
        // The group has to return before its target, since the next line reaches RT through it.
        Quorvel::OpenProject::Current().Output = output;
        Quorvel::OpenProject::Current().Output->RT = rt;
    }
}

TEST_F(FrameTest, CachedPictureIsTheOutputsRgb24ReadBack) {
    auto layer = AddLayer();
    Select(layer);
    Frame f(7, fm.get(), true);
    ASSERT_TRUE(f.Fetch());
    ASSERT_NE(f.TexBridge, nullptr);
    EXPECT_EQ(f.TexBridge->Width, W);
    EXPECT_EQ(f.TexBridge->Height, H);
    auto tex = f.TexBridge->Load();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->Format(), Engine::TextureFormat::RGB24);
    auto expected = Quorvel::OpenProject::Current().Output->RT->ReadRGB24();
    EXPECT_EQ(tex->RawData(), expected);
    // The layer clears to red 7 / 255, green 0.5 and blue 1. Half of 255 is 127.5, which may round
    // either way, so green gets a tolerance of one.
    EXPECT_EQ(expected[0], FrameRed(7));
    EXPECT_NEAR(expected[1], 128, 1);
    EXPECT_EQ(expected[2], 255);
    // The whole file equals this one picture of 16 x 8 x 3 = 384 bytes, so frame 7 is stored at
    // the start and not at an offset taken from its index.
    EXPECT_EQ(ReadCacheFile(), expected) << "slot 0 of the file holds the same bytes";
}

TEST_F(FrameTest, BareRequestsAndRefetchesKeepNothing) {
    auto layer = AddLayer();
    Select(layer);
    Frame bare(4, layer);
    EXPECT_EQ(bare.GetNode(), layer);
    EXPECT_TRUE(bare.Fetch());
    EXPECT_EQ(bare.TexBridge, nullptr);
    // The bare request has no manager to report to, so all 31 entries stay 'n'.
    EXPECT_EQ(fm->StatusString(), std::string(31, 'n'));
    EXPECT_EQ(CacheFileSize(), 0u);

    Frame cached(2, fm.get(), true);
    ASSERT_TRUE(cached.Fetch());
    auto again = cached.CloneForRefetch();
    EXPECT_EQ(again->Index, 2);
    EXPECT_EQ(again->Owner(), fm.get());
    EXPECT_FALSE(again->SavesCache());
    EXPECT_TRUE(again->Fetch());
    EXPECT_EQ(again->TexBridge, nullptr);
    // The one write counted is the first request's; the clone adds none.
    EXPECT_EQ(TexProxy::WritedIndex, 1);
}

TEST_F(FrameTest, RequestsFollowTheManagersCurrentLayer) {
    auto a = AddLayer(), b = AddLayer(0.5f);
    Select(a);
    Frame f(0, fm.get(), true);
    // The layer changes after the request is built but before it is fetched. Frame 0 of b is world
    // time 0.5, the value its draw must record.
    Select(b);
    EXPECT_EQ(f.GetNode(), b);
    EXPECT_TRUE(f.Fetch());
    EXPECT_TRUE(a->drawTimes.empty());
    EXPECT_EQ(b->drawTimes, std::vector<float>{0.5f});
}

TEST_F(FrameTest, PictureThatCannotBeParkedIsNotMarkedCached) {
    auto layer = AddLayer();
    Select(layer);
    Frame f(1, fm.get(), true);
    {
        // A picture needs 384 bytes, so a one-byte limit makes its write fail. The limit covers
        // the whole process, and the inner scope lifts it before the checks run.
        FileSizeLimit full(1);
        EXPECT_TRUE(f.Fetch());
    }
    EXPECT_EQ(f.TexBridge, nullptr);
    // Fetch still returns true, but the entry stays 'p' because no picture was kept.
    EXPECT_EQ(fm->StatusData[1], 'p');
    EXPECT_EQ(services.errorDialogs, 1);
    EXPECT_EQ(TexProxy::WritedIndex, 0);
}

} // namespace
} // namespace QvTest
