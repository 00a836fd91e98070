// The fetch manager: the queues, seeking, playback against an injected clock, the status strip.
#include "PlaybackFixture.h"

#include "media/QVAssetVideo.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/NData.h"
#include "model/playback/PrefetchManager.h"
#include "render/RenderManager.h"

namespace QvTest {
namespace {

using EState = Frame::EState;
constexpr double kFrame = 1.0 / 30.0;

class FetchManagerTest : public PlaybackTestBase {
protected:
    // Plays from the selected layer's current time, the clock moving `step` per engine frame,
    // until playback stops. Returns the indices of the frames shown, in order.
    std::vector<int> PlayThrough(double step) {
        std::vector<int> shown;
        PlaybackServices::Get().ShowPlayIndicator = [&](bool active, float) {
            if (active && fm->FrameNow()) shown.push_back(fm->FrameNow()->Index);
        };
        fm->Play();
        RunUntilIdle(step, 2000);
        PlaybackServices::Get().ShowPlayIndicator = [](bool, float) {};
        return shown;
    }
    std::vector<int> Indices(const std::vector<std::shared_ptr<Frame>>& list) const {
        std::vector<int> out;
        for (const auto& f : list) out.push_back(f->Index);
        return out;
    }
    // Seeks the layer to frame k and runs until its picture is cached.
    void CacheFrame(Node& n, int k) {
        PlaceAt(n, k);
        fm->DoSeek(std::static_pointer_cast<Node>(n.shared_from_this()), false, false);
        Run(3, kFrame);
        ASSERT_NE(fm->GetFrame(k), nullptr);
        ASSERT_EQ(fm->GetFrame(k)->State, EState::Finished);
    }
};

TEST_F(FetchManagerTest, PlayingThirtyFramesFillsThirtySlotsAndTheStrip) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    EXPECT_EQ(fm->StatusString(), std::string(31, 'n'));
    auto shown = PlayThrough(kFrame * 1.01);
    std::vector<int> all(30);
    for (int k = 0; k < 30; ++k) all[k] = k;
    EXPECT_EQ(shown, all);
    EXPECT_EQ(CacheFileSize(), static_cast<std::uintmax_t>(30 * S));
    EXPECT_EQ(fm->StatusString(), std::string(30, 'f') + "n");
    EXPECT_EQ(fm->Cache().size(), 30u);
    EXPECT_EQ(fm->CurPlayFrame(), 0) << "rewound after the last frame";
    EXPECT_EQ(fm->State(), "_None");
    EXPECT_EQ(services.audioPlays, 1);
    EXPECT_GE(services.audioStops, 1);
    // Each slot holds its own frame's picture.
    auto bytes = ReadCacheFile();
    for (int k : {0, 13, 29}) EXPECT_EQ(bytes[static_cast<size_t>(k * S)], FrameRed(k)) << "slot " << k;

    // A second run shows the cached pictures and renders nothing new.
    const size_t draws = layer->drawTimes.size();
    std::vector<int> reds;
    PlaybackServices::Get().SetView = [&](std::shared_ptr<Engine::Texture> t) {
        // The last frame may still be in the output target, which is then shown itself.
        if (auto rt = std::dynamic_pointer_cast<Engine::RenderTexture>(t)) reds.push_back(rt->ReadRGBA8()[0]);
        else reds.push_back(std::static_pointer_cast<Engine::Texture2D>(t)->RawData()[0]);
    };
    EXPECT_EQ(PlayThrough(kFrame * 1.01), all);
    EXPECT_EQ(layer->drawTimes.size(), draws);
    std::vector<int> expected;
    for (int k : all) expected.push_back(FrameRed(k));
    EXPECT_EQ(reds, expected) << "each shown picture is its own frame, read back from its slot";
    EXPECT_EQ(CacheFileSize(), static_cast<std::uintmax_t>(30 * S));
}

TEST_F(FetchManagerTest, PlayedFramesAreShownFromTheOutputWhileItStillHoldsThem) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    auto output = Quorvel::OpenProject::Current().Output->RT;
    // Something else draws into the output just before every fifth played frame is shown.
    int tools = 0;
    PlaybackServices::Get().RefreshTool = [&](float time) {
        if (time < 0.0f || tools++ % 5 != 4) return;
        Engine::Graphics::SetRenderTarget(output);
        Engine::Graphics::ClearRenderTarget(false, true, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
        Engine::Graphics::SetRenderTarget(nullptr);
    };
    // What each shown texture held when it was shown (the parked copies share one texture).
    std::vector<std::shared_ptr<Engine::Texture>> shown;
    std::vector<int> reds;
    PlaybackServices::Get().SetView = [&](std::shared_ptr<Engine::Texture> t) {
        auto parked = std::dynamic_pointer_cast<Engine::Texture2D>(t);
        reds.push_back(parked ? parked->RawData()[0] : -1);
        shown.push_back(std::move(t));
    };
    const auto indices = PlayThrough(kFrame * 1.01);
    ASSERT_EQ(indices.size(), 30u);
    ASSERT_EQ(shown.size(), indices.size());
    int direct = 0;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (shown[i] == output) {
            ++direct;
            EXPECT_NE(i % 5, 4u) << "frame " << indices[i] << " was drawn over before it was shown";
            continue;
        }
        // Drawn over: the parked copy shows the frame's own picture.
        EXPECT_EQ(reds[i], FrameRed(indices[i])) << "frame " << indices[i];
    }
    EXPECT_EQ(direct, 24);
    // The frame cache holds every frame all the same.
    auto bytes = ReadCacheFile();
    for (int k : {0, 4, 13, 29}) EXPECT_EQ(bytes[static_cast<size_t>(k * S)], FrameRed(k)) << "slot " << k;
    PlaybackServices::Get().RefreshTool = [](float) {};
}

// A queued frame makes the frame loop hurry only while it can go on: without the output's target
// (a project still opening behind its notice) it cannot start, and the loop keeps its pace.
TEST_F(FetchManagerTest, AQueuedFrameHurriesTheLoopOnlyWhenTheOutputCanTakeIt) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    layer->loadingFrames = 100;
    PlaceAt(*layer, 5);
    EXPECT_FALSE(fm->MakingFrames()) << "nothing queued";
    fm->DoSeek(layer, false, false);
    fm->Update();
    ASSERT_TRUE(fm->MakingFrames());
    auto& output = Quorvel::OpenProject::Current().Output;
    ASSERT_NE(output, nullptr);
    auto target = output->RT;
    output->RT = nullptr;
    EXPECT_FALSE(fm->MakingFrames());
    output->RT = target;
    EXPECT_TRUE(fm->MakingFrames());
}

TEST_F(FetchManagerTest, PlaybackWaitsForTheQueueThenStartsTheAudio) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    layer->loadingFrames = 2;
    PlaceAt(*layer, 5);
    fm->DoSeek(layer, false, false);
    fm->Update(); // the seek's request starts
    fm->Play();
    EXPECT_TRUE(fm->IsPlaying());
    EXPECT_EQ(fm->State(), "_WaitAudio");
    Run(1, kFrame);
    EXPECT_EQ(fm->State(), "_WaitAudio") << "the seek's request is still being decoded";
    EXPECT_EQ(services.audioPlays, 0);
    Run(3, kFrame);
    EXPECT_EQ(fm->State(), "_Play");
    EXPECT_EQ(services.audioPlays, 1);
    EXPECT_TRUE(fm->IsPlaying());
    fm->StopPlaying(false);
    EXPECT_FALSE(fm->IsPlaying());
    EXPECT_EQ(fm->State(), "_None");
}

TEST_F(FetchManagerTest, PlaybackStartsAtTheLayersCurrentFrame) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    PlaceAt(*layer, 25);
    layer->CCurTime = 0.8f;
    fm->Play();
    EXPECT_FLOAT_EQ(fm->StartPlayTime(), 0.8f);
    RunUntilIdle(kFrame * 1.01);
    EXPECT_EQ(fm->StatusString(), std::string(25, 'n') + "fffff" + "n");
}

// Frames 0..9 cached, then playback from frame 0 on a clock that jumps `lag` frame durations
// at the first shown frame.
struct LagCase {
    const char* name;
    double lag;         // frame durations between two engine frames at the jump
    int missing;        // a frame left out of the cache (-1: none)
    int expectedSecond; // the frame shown after frame 0
    bool logged;
};

class FetchManagerLag : public FetchManagerTest, public ::testing::WithParamInterface<LagCase> {};

TEST_P(FetchManagerLag, SkipsOnlyOverCachedFinishedFrames) {
    const LagCase& c = GetParam();
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    for (int k = 0; k < 10; ++k)
        if (k != c.missing) CacheFrame(*layer, k);
    PlaceAt(*layer, 0);
    LogCapture log;
    std::vector<int> shown;
    PlaybackServices::Get().ShowPlayIndicator = [&](bool active, float) {
        if (active) shown.push_back(fm->FrameNow()->Index);
    };
    fm->Play();
    Run(2, kFrame * 0.1); // wait-audio step, then the first play step starts the clock
    ASSERT_EQ(fm->State(), "_Play");
    clock += kFrame * c.lag;
    fm->Update();
    clock += kFrame * 1.01;
    fm->Update();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], 0);
    EXPECT_EQ(shown[1], c.expectedSecond);
    EXPECT_EQ(log.Contains("has lag, skip:4"), c.logged);
}

INSTANTIATE_TEST_SUITE_P(Cases, FetchManagerLag,
                         ::testing::Values(LagCase{"AllCached", 4.2, -1, 4, true},
                                           LagCase{"OneMissing", 4.2, 3, 1, true},
                                           LagCase{"TargetMissing", 4.2, 4, 1, true},
                                           LagCase{"SmallLag", 2.5, -1, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FetchManagerTest, NoSkippingWhenSkippingIsOff) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    for (int k = 0; k < 10; ++k) CacheFrame(*layer, k);
    PlaceAt(*layer, 0);
    fm->isiPadPro_ = true;
    LogCapture log;
    fm->Play();
    Run(2, kFrame * 0.1);
    clock += kFrame * 4.2;
    fm->Update();
    clock += kFrame * 1.01;
    fm->Update();
    EXPECT_EQ(fm->FrameNow()->Index, 2);
    EXPECT_FALSE(log.Contains("has lag"));
}

TEST_F(FetchManagerTest, SeekingToACachedFrameShowsItAtOnceAndRefetchesWithoutTheCache) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    CacheFrame(*layer, 6);
    CacheFrame(*layer, 2);
    const auto written = TexProxy::WritedIndex;
    const size_t draws = layer->drawTimes.size();
    services.shown.clear();
    PlaceAt(*layer, 6);
    fm->DoSeekImmediately(layer);
    fm->Update();
    ASSERT_EQ(services.shown.size(), 1u) << "shown at the first step";
    EXPECT_EQ(services.shown[0]->Width(), W);
    auto tex = std::static_pointer_cast<Engine::Texture2D>(services.shown[0]);
    EXPECT_EQ(tex->RawData()[0], FrameRed(6));
    ASSERT_NE(fm->FrameRefetch(), nullptr);
    EXPECT_FALSE(fm->FrameRefetch()->SavesCache());
    EXPECT_EQ(fm->FrameNow(), fm->GetFrame(6));
    Run(3, kFrame);
    EXPECT_EQ(fm->FrameRefetch(), nullptr);
    EXPECT_EQ(layer->drawTimes.size(), draws + 1) << "the layer's targets are brought to the frame once";
    EXPECT_EQ(TexProxy::WritedIndex, written) << "the cache is not touched";
    EXPECT_EQ(services.shown.size(), 1u);
    EXPECT_EQ(fm->State(), "_None");
}

// Played frames of a 3D project hold draft scenes: the frame playback stops on, and a cached
// draft a seek lands on, are drawn again in full before they stay on screen.
TEST_F(FetchManagerTest, DraftFramesAreDrawnAgainWhenPlaybackStopsOnThemOrASeekShowsThem) {
    struct Renderer { // the 3D pass records on the shared command buffer
        Renderer() { Quorvel::Renderer::RenderManager::Start(); }
        ~Renderer() { Quorvel::Renderer::RenderManager::Stop(); }
    } renderer;
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    layer->drafts = true;
    PlaceAt(*layer, 3);
    int k = -1; // the played frame on screen
    PlaybackServices::Get().ShowPlayIndicator = [&](bool active, float) {
        if (active) k = fm->FrameNow()->Index;
    };
    fm->Play();
    Run(6, kFrame * 1.01);
    ASSERT_TRUE(fm->IsPlaying());
    ASSERT_GE(k, 3);
    ASSERT_TRUE(fm->GetFrame(k)->Draft);
    layer->drafts = false; // paused, the node tree draws in full
    const size_t draws = layer->drawTimes.size();
    services.shown.clear();
    fm->StopPlaying(false);
    Run(3, kFrame);
    EXPECT_EQ(fm->State(), "_None");
    ASSERT_EQ(layer->drawTimes.size(), draws + 1) << "the stopped-on frame is drawn again, once";
    EXPECT_FLOAT_EQ(layer->drawTimes.back(), static_cast<float>(k) / 30.0f);
    ASSERT_FALSE(services.shown.empty());
    EXPECT_FALSE(fm->GetFrame(k)->Draft);

    // An earlier played frame is still a draft in the cache: a seek to it draws it again.
    const int earlier = k - 1;
    ASSERT_NE(fm->GetFrame(earlier), nullptr);
    ASSERT_TRUE(fm->GetFrame(earlier)->Draft);
    PlaceAt(*layer, earlier);
    fm->DoSeekImmediately(layer);
    Run(3, kFrame);
    EXPECT_EQ(layer->drawTimes.size(), draws + 2);
    EXPECT_FALSE(fm->GetFrame(earlier)->Draft);
    auto tex = std::dynamic_pointer_cast<Engine::Texture2D>(services.shown.back());
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->RawData()[0], FrameRed(earlier));

    // Without drafts, the frame stopped on is not drawn again.
    PlaceAt(*layer, 10);
    fm->Play();
    Run(6, kFrame * 1.01);
    ASSERT_GE(k, 10);
    fm->StopPlaying(false);
    Run(3, kFrame);
    EXPECT_EQ(std::count(layer->drawTimes.begin(), layer->drawTimes.end(), static_cast<float>(k) / 30.0f), 1);
    PlaybackServices::Get().ShowPlayIndicator = [](bool, float) {};
}

TEST_F(FetchManagerTest, SeekingToAHalfDoneFrameRestartsIt) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    layer->interpolationReady = false;
    PlaceAt(*layer, 4);
    fm->DoSeek(layer, false, false);
    Run(2, kFrame);
    auto f = fm->GetFrame(4);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->State, EState::Interpolation);
    fm->DoSeekImmediately(layer);
    fm->Update();
    EXPECT_EQ(fm->FrameNow(), f);
    EXPECT_EQ(f->State, EState::Pending) << "reset to pending";
    fm->Update();
    EXPECT_EQ(layer->fetchTimes.size(), 2u) << "and fetched anew";
    layer->interpolationReady = true;
    Run(3, kFrame);
    EXPECT_EQ(f->State, EState::Finished);
    EXPECT_EQ(fm->State(), "_None");
    ASSERT_FALSE(services.shown.empty());
    EXPECT_EQ(std::static_pointer_cast<Engine::Texture2D>(services.shown.back())->RawData()[0], FrameRed(4));
}

TEST_F(FetchManagerTest, SeeksInOneEngineFrameLeaveOnlyTheLastPending) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    for (int k : {3, 8, 12}) {
        PlaceAt(*layer, k);
        fm->DoSeek(layer, false, false);
    }
    EXPECT_EQ(Indices(fm->PendingQueue()), std::vector<int>{12});
    EXPECT_EQ(Indices(fm->Cache()), (std::vector<int>{3, 8, 12}));
    fm->Update();
    EXPECT_EQ(fm->GetFrame(12)->State, EState::Finished);
    EXPECT_EQ(fm->GetFrame(3)->State, EState::Pending);
    // Seeking to a frame already started does nothing.
    fm->DoSeek(layer, false, false);
    EXPECT_TRUE(fm->PendingQueue().empty());
    // A not-started cached request is re-used and moves to the end of the cache.
    PlaceAt(*layer, 3);
    fm->DoSeek(layer, false, false);
    EXPECT_EQ(Indices(fm->Cache()), (std::vector<int>{8, 12, 3}));
    EXPECT_EQ(fm->PendingQueue().front(), fm->GetFrame(3));
}

TEST_F(FetchManagerTest, QueueAdmission) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    auto make = [&](int k) { return std::make_shared<Frame>(k, fm.get(), true); };
    auto a = make(1), b = make(2), c = make(3);
    EXPECT_TRUE(fm->AddToProcessQueue(a, false));
    EXPECT_FALSE(fm->AddToProcessQueue(a, false)) << "already pending";
    EXPECT_FALSE(fm->AddToProcessQueue(a, true)) << "already pending, even forced";
    EXPECT_TRUE(fm->AddToProcessQueue(b, false));
    EXPECT_FALSE(fm->AddToProcessQueue(c, false)) << "the pending queue holds two";
    EXPECT_TRUE(fm->AddToProcessQueue(c, true)) << "a forced request is admitted anyway";
    EXPECT_EQ(Indices(fm->PendingQueue()), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(fm->AddToProcessQueue(nullptr, true));
}

TEST_F(FetchManagerTest, FramesAfterTheFinishedOneAreAdvancedFirst) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    layer->interpolationReady = false;
    auto make = [&](int k) { return std::make_shared<Frame>(k, fm.get(), true); };
    auto f10 = make(10), f5 = make(5);
    ASSERT_TRUE(fm->AddToProcessQueue(f10, false));
    ASSERT_TRUE(fm->AddToProcessQueue(f5, false));
    fm->Update(); // both move into the process queue; the last one starts
    EXPECT_EQ(Indices(fm->ProcessQueue()), (std::vector<int>{10, 5}));
    auto f2 = make(2), f7 = make(7), f12 = make(12);
    fm->AddToProcessQueue(f2, true);
    fm->AddToProcessQueue(f7, true);
    fm->AddToProcessQueue(f12, true);
    f10->State = EState::Finished; // done elsewhere; it leaves at the next advance
    fm->Update();
    // 5 is advanced first (last index) and stays unfinished; 10 finishes and the pending ones
    // join: those after 10 first, then the rest, each in queue order.
    EXPECT_EQ(Indices(fm->ProcessQueue()), (std::vector<int>{12, 5, 2, 7}));
    EXPECT_EQ(fm->GetFrame(10), f10);
}

TEST_F(FetchManagerTest, ClearEmptiesEverythingAndRewindsTheFile) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    // An empty cache: nothing happens, whatever the state.
    fm->BeginSeek(layer);
    fm->Clear();
    EXPECT_EQ(fm->State(), "_SeekingCheck");
    fm->EndSeek();
    RunUntilIdle(kFrame);
    CacheFrame(*layer, 1);
    CacheFrame(*layer, 2);
    ASSERT_EQ(TexProxy::WritedIndex, 3);
    PlaceAt(*layer, 9);
    fm->DoSeek(layer, false, false);
    fm->Play();
    fm->Clear();
    EXPECT_TRUE(fm->Cache().empty());
    EXPECT_TRUE(fm->PendingQueue().empty());
    EXPECT_TRUE(fm->ProcessQueue().empty());
    EXPECT_EQ(fm->StatusString(), std::string(31, 'n'));
    EXPECT_EQ(fm->State(), "_None");
    EXPECT_FALSE(fm->IsPlaying());
    EXPECT_EQ(TexProxy::WritedIndex, 0);
    CacheFrame(*layer, 4);
    EXPECT_EQ(fm->GetFrame(4)->TexBridge->FileIndex, 0) << "the next picture goes to slot 0";
}

TEST_F(FetchManagerTest, ProjectSettingAndRenderSizeChangesClearTheCaches) {
    const Config::Host saved = Config::Hooks();
    Quorvel::Logic::Playback::Start();
    Quorvel::OpenProject::Current().FetchMgr = fm;
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    CacheFrame(*layer, 1);
    SetSetting("_fps", 25.0f);
    EXPECT_TRUE(fm->Cache().empty());

    Quorvel::Native::QVAssetVideo video;
    video.AbsolutePath = "/v/resize.mp4";
    video.Width = video.Height = 2;
    video.FPS = 30.0f;
    video.Duration = 1.0f;
    ASSERT_NE(Quorvel::Logic::PrefetchManager::GetPrefetcher(video, true), nullptr);
    CacheFrame(*layer, 2);
    SetSetting("_preview_resolution", 2.0f);
    EXPECT_TRUE(fm->Cache().empty());
    EXPECT_FALSE(Quorvel::Logic::PrefetchManager::ContainsPrefetch(video)) << "prefetch files have the old size";
    Config::Hooks() = saved;
}

TEST_F(FetchManagerTest, StorageFailureDuringPlaybackStopsItAndKeepsNoBrokenFrame) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    fm->Play();
    Run(6, kFrame * 1.01);
    ASSERT_TRUE(fm->IsPlaying());
    ASSERT_GE(TexProxy::WritedIndex, 2);
    {
        FileSizeLimit full(static_cast<rlim_t>(TexProxy::WritedIndex * S));
        Run(3, kFrame * 1.01);
    }
    EXPECT_FALSE(fm->IsPlaying());
    EXPECT_EQ(fm->State(), "_None");
    EXPECT_GE(services.errorDialogs, 1);
    EXPECT_TRUE(fm->Cache().empty());
    EXPECT_EQ(fm->StatusString().find('f'), std::string::npos);
    EXPECT_EQ(TexProxy::WritedIndex, 0);
    // The preview renders again afterwards.
    CacheFrame(*layer, 3);
}

TEST_F(FetchManagerTest, DraggingShowsCachedFramesOnce) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    CacheFrame(*layer, 2);
    services.shown.clear();
    fm->BeginSeek(layer);
    PlaceAt(*layer, 2);
    Run(3, kFrame);
    EXPECT_EQ(services.shown.size(), 1u) << "the same frame is shown once";
    PlaceAt(*layer, 3); // not cached: nothing to show while dragging
    Run(2, kFrame);
    EXPECT_EQ(services.shown.size(), 1u);
    EXPECT_EQ(fm->State(), "_SeekingCheck");
    fm->EndSeek();
    RunUntilIdle(kFrame);
    EXPECT_EQ(fm->GetFrame(3)->State, EState::Finished);
    EXPECT_EQ(std::static_pointer_cast<Engine::Texture2D>(services.shown.back())->RawData()[0], FrameRed(3));
}

TEST_F(FetchManagerTest, TrackingAndMissingProjectRefuseSeeks) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    services.tracking = true;
    fm->DoSeek(layer, false, false);
    fm->DoSeekImmediately(layer);
    fm->BeginSeek(layer);
    EXPECT_TRUE(fm->Cache().empty());
    EXPECT_EQ(fm->State(), "_None");
    services.tracking = false;
    fm->DoSeek(layer, false, false);
    ASSERT_EQ(fm->PendingQueue().size(), 1u);
    fm->Update();
    fm->DoSeek(layer, false, false);
    ASSERT_FALSE(fm->ProcessQueue().empty());
    // Without a project the queues are dropped with an error.
    LogCapture log;
    auto keep = Quorvel::OpenProject::Current().Root;
    Quorvel::OpenProject::Current().Root.reset();
    fm->Update();
    EXPECT_TRUE(fm->ProcessQueue().empty());
    EXPECT_TRUE(log.Contains("something wrong, fetch force to stop"));
    Quorvel::OpenProject::Current().Root = keep;
}

TEST_F(FetchManagerTest, AllNodesModeFetchesTheRootAtTheSelectedLayersTime) {
    auto a = AddLayer(0.0f, 1.0f);
    auto b = AddLayer(0.5f, 2.0f); // the root spans 0 .. 2.5 s: 75 frames
    SetSetting("_preview_render_mode", 1.0f);
    Select(b);
    EXPECT_EQ(fm->CurNode(), std::shared_ptr<Node>(root));
    EXPECT_EQ(fm->CurSelectedNode(), std::shared_ptr<Node>(b));
    EXPECT_EQ(fm->StatusData.size(), 76u);
    EXPECT_EQ(fm->GetTotalFrame(b), 75);
    PlaceAt(*b, 6); // 0.2 s into b: 0.7 s of the project
    EXPECT_EQ(fm->GetCurFrame(b), 21);
    SetSetting("_preview_render_mode", 0.0f);
    EXPECT_EQ(fm->CurNode(), std::shared_ptr<Node>(root)) << "the mode takes effect at the next assignment";
    Select(a);
    EXPECT_EQ(fm->CurNode(), std::shared_ptr<Node>(a));
    EXPECT_EQ(fm->StatusData.size(), 31u);
}

struct TrimCase {
    int index;
    int stored; // -1: refused
};

TEST_F(FetchManagerTest, TrimmedLayersMapStatusIndicesOntoTheKeptWindow) {
    auto layer = AddLayer(0.0f, 2.0f); // 60 frames
    Select(layer);
    ASSERT_EQ(fm->StatusData.size(), 61u);
    layer->TimeLine->Start = 0.4f;
    layer->TimeLine->End = 1.6f;
    layer->TimeLine->Trimed = true;
    // r = (index / 60 x 2 - 0.4) / 1.2, clamped to 0..1, then x 60 truncated.
    for (TrimCase c : {TrimCase{0, 0}, TrimCase{13, 1}, TrimCase{20, 13}, TrimCase{31, 31}, TrimCase{47, 58},
                       TrimCase{50, 60}, TrimCase{200, 60}, TrimCase{-9, 0}}) {
        fm->StatusData.assign(61, 'n');
        fm->SetStatus(c.index, FetchManager::EFrameStatus::Fetched);
        EXPECT_EQ(fm->StatusString().find('f'), static_cast<size_t>(c.stored)) << "index " << c.index;
    }
    layer->TimeLine->Trimed = false;
    fm->StatusData.assign(61, 'n');
    LogCapture log;
    fm->SetStatus(61, FetchManager::EFrameStatus::Pending);
    EXPECT_EQ(fm->StatusString(), std::string(61, 'n'));
    EXPECT_TRUE(log.Contains("status data not refreshed?61:61"));
}

TEST_F(FetchManagerTest, StatusColoursOfATimeBarColumn) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    fm->StatusData.assign(31, 'n');
    fm->StatusData[4] = 'f';
    fm->StatusData[6] = 'p';
    const Quorvel::Data::Color none{0, 0, 0, 0}, pending{4, 0, 0, 1}, cached{5, 0, 0, 1};
    struct Column {
        int rindex;
        float scale;
        Quorvel::Data::Color want;
    };
    for (Column c : {Column{4, 1, cached}, Column{5, 1, none}, Column{6, 3, cached}, Column{7, 2, pending},
                     Column{8, 2.9f, none}, Column{10, 40, cached}, Column{100, 40, none}, Column{-3, 1, none}}) {
        EXPECT_EQ(fm->GetStatus(c.rindex, c.scale), c.want) << c.rindex << " x " << c.scale;
    }
}

// A prop that counts the playback notifications of its layer.
class CountingProp : public Quorvel::Data::NData {
public:
    explicit CountingProp(Quorvel::Logic::NodeBase* node) : NData(node) {}
    void ResetForPlaying() override { ++resets; }
    void OnStopPlaying() override { ++stops; }
    int resets = 0, stops = 0;
};

TEST_F(FetchManagerTest, PropsOfTheSelectedLayerHearOfPlayAndStopAndTheTrackerStops) {
    auto layer = AddLayer(0.0f, 1.0f);
    auto prop = std::make_shared<CountingProp>(layer.get());
    layer->Props->push_back(prop);
    Select(layer);
    bool trackerStopped = false;
    services.tracking = true;
    Quorvel::Logic::TrackingServices::Get().Stop = [&] { trackerStopped = true; };
    fm->Play();
    EXPECT_EQ(prop->resets, 1);
    EXPECT_TRUE(trackerStopped);
    services.tracking = false;
    Run(3, kFrame * 1.01);
    fm->StopPlaying(false);
    EXPECT_EQ(prop->stops, 1);
    const int audioStops = services.audioStops;
    fm->StopPlaying(false); // not playing: the props hear of it, nothing else happens
    EXPECT_EQ(prop->stops, 2);
    EXPECT_EQ(services.audioStops, audioStops);
}

TEST_F(FetchManagerTest, TheNextPlayTimeIsWhenTheReadyFrameIsShown) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    EXPECT_LT(fm->NextPlayTime(), 0.0f) << "no play clock before playing";
    fm->Play();
    Run(2, kFrame * 0.1); // wait-audio step, then the first play step starts the clock
    ASSERT_EQ(fm->State(), "_Play");
    EXPECT_NEAR(fm->NextPlayTime(), fm->LastPlayTime() + kFrame, 1e-4);
    Run(1, 0.0); // the first frame gets drawn
    ASSERT_EQ(fm->FrameNow()->State, EState::Finished);
    const std::uint64_t steps = fm->PlayedSteps();
    // Ready but not yet due: not shown, and the time stays.
    const float due = fm->NextPlayTime();
    clock = due - 0.002;
    fm->Update();
    EXPECT_EQ(fm->PlayedSteps(), steps);
    EXPECT_FLOAT_EQ(fm->NextPlayTime(), due);
    // Just after its time it is shown, and the next frame falls due a frame later.
    clock = due + 0.0005;
    fm->Update();
    EXPECT_EQ(fm->PlayedSteps(), steps + 1);
    EXPECT_NEAR(fm->NextPlayTime(), due + kFrame, 1e-4);
    fm->StopPlaying(false);
    EXPECT_LT(fm->NextPlayTime(), 0.0f) << "stopped, no frame falls due";
}

TEST_F(FetchManagerTest, TheNextFrameStartsLoadingWhenOneIsShownAndAStopLetsItGo) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    fm->Play();
    Run(2, kFrame * 0.1);
    ASSERT_EQ(fm->State(), "_Play");
    Run(1, 0.0); // the first frame gets drawn
    const size_t draws = layer->drawTimes.size();
    clock = fm->NextPlayTime() + 0.0005;
    fm->Update(); // shown
    ASSERT_EQ(fm->PlayedSteps(), 1u);
    // The next frame's media are on their way, nothing more is drawn yet.
    ASSERT_FALSE(fm->ProcessQueue().empty());
    const std::shared_ptr<Frame> next = fm->ProcessQueue().back();
    EXPECT_EQ(next->Index, 1);
    EXPECT_EQ(next->State, EState::Decoding);
    EXPECT_EQ(layer->drawTimes.size(), draws);
    fm->StopPlaying(false);
    const auto queued = Indices(fm->ProcessQueue());
    EXPECT_EQ(std::count(queued.begin(), queued.end(), 1), 0);
    EXPECT_EQ(next->State, EState::Pending) << "a later request starts it again";
    Run(3, kFrame);
    EXPECT_EQ(layer->drawTimes.size(), draws) << "not drawn after the stop";
}

TEST_F(FetchManagerTest, PlayingToTheEndLeavesThePlayHeadOnTheLastFrameAndPlaysAgainFromTheStart) {
    auto layer = AddLayer(0.0f, 1.0f);
    Select(layer);
    indicator = -1.0f;
    auto shown = PlayThrough(kFrame * 1.01);
    ASSERT_EQ(shown.size(), 30u);
    EXPECT_FLOAT_EQ(indicator, (29 / 30.0f) / 1.0f) << "the play head stays on the last frame shown";
    ASSERT_NE(fm->FrameNow(), nullptr);
    EXPECT_EQ(fm->FrameNow()->Index, 29);
    // Played again from there, it starts over.
    PlaceAt(*layer, 29);
    shown = PlayThrough(kFrame * 1.01);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.size(), 30u);
}

TEST_F(FetchManagerTest, StopWithReseekPlacesThePlayHead) {
    auto group = Node::New<NodeGroup>(ENode::Normal);
    root->AddChild(group);
    auto inner = Node::New<TestLayer>();
    inner->TimeLine->Pos = 1.0f;
    inner->TimeLine->Duration = 2.0f;
    inner->TimeLine->End = 2.0f;
    group->AddChild(inner);
    Select(inner);
    PlaceAt(*inner, 30);
    fm->Play();
    Run(4, kFrame * 1.01);
    ASSERT_TRUE(fm->IsPlaying());
    const int k = fm->FrameNow()->Index;
    fm->StopPlaying(true);
    EXPECT_FLOAT_EQ(indicator, (k / 30.0f) / 2.0f);
    // A frame of another layer is placed on the selected layer's own time line.
    Quorvel::OpenProject::Current().Context->Node = group;
    fm->Play();
    Run(4, kFrame * 1.01);
    const int k2 = fm->FrameNow()->Index;
    fm->StopPlaying(true);
    EXPECT_FLOAT_EQ(indicator, group->ToLocalTime(k2 / 30.0f) / group->GetTimeLineDuration());
}

} // namespace
} // namespace QvTest
