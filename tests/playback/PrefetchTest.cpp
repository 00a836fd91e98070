// Prefetch files: slot layout, what counts as cached, the pool keyed by path, leftovers, and
// a slot whose write failed.
#include "PlaybackFixture.h"

#include "engine/platform/Platform.h"
#include "media/QVAssetVideo.h"
#include "model/nodes/NodeServices.h"
#include "model/playback/PrefetchManager.h"
#include "model/playback/Prefetcher.h"

#include <fstream>

namespace QvTest {
namespace {

using Quorvel::Logic::Prefetcher;
using Quorvel::Logic::PrefetchManager;
using Quorvel::Native::QVAssetVideo;

class PrefetchTest : public ::testing::Test {
protected:
    static constexpr int VW = 4, VH = 2;
    // One slot is a tightly packed RGB24 frame: 4 * 2 * 3 = 24 bytes, so slot k starts at byte
    // 24k.
    static constexpr std::int64_t VS = VW * VH * 3;

    // The reset has to come before the dialog hook is set, otherwise it would drop the counter
    // again.
    void SetUp() override {
        PlaybackServices::Reset();
        PlaybackServices::Get().ErrorDialog = [this](const std::string&, const std::string&, const std::string&) {
            ++dialogs;
        };
        Quorvel::Logic::NodeServices::Reset();
    }
    // The pool outlives a test, and a prefetch file left on disk makes the next creation under
    // that name fail, so Clean runs first. Resetting the services then drops the hook, which holds
    // a pointer to this fixture.
    void TearDown() override {
        PrefetchManager::Clean();
        PlaybackServices::Reset();
        Quorvel::Logic::NodeServices::Reset();
    }

    // A video asset as the prefetch panel opens it: no decoder needed for the layout.
    static std::unique_ptr<QVAssetVideo> Video(const std::string& path, float fps = 30.0f, float duration = 10.0f,
                                               bool onLayer = false) {
        // The pool only tests whether the asset belongs to a layer; it never touches the layer.
        static int layerStandIn = 0;
        auto v = std::make_unique<QVAssetVideo>(1.0f, onLayer ? reinterpret_cast<Quorvel::Logic::NodeMediaVideo*>(
                                                                    &layerStandIn)
                                                              : nullptr);
        v->AbsolutePath = path;
        v->Width = VW;
        v->Height = VH;
        v->FPS = fps;
        v->Duration = duration;
        return v;
    }
    // Byte i of frame k is 7k + i, cut to eight bits. Frame 2 starts with 14 and frame 3 with 21,
    // so both a wrong slot and a read shifted by a few bytes show up in a comparison.
    static std::vector<std::uint8_t> FrameBytes(int k) {
        std::vector<std::uint8_t> b(VS);
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(k * 7 + i);
        return b;
    }
    // Frames are numbered from 0 on each call, while slots go on from WritedIndex. Contents
    // therefore match their slot number only after the first Fill. A failed ASSERT leaves this
    // helper, not the calling test.
    static void Fill(Prefetcher& p, int count) {
        for (int k = 0; k < count; ++k) ASSERT_TRUE(p.Save(FrameBytes(k).data()));
    }

    int dialogs = 0;
};

TEST_F(PrefetchTest, FramesGoToFixedSlotsAndComeBackByTime) {
    auto video = Video("/media/clips/walk.mp4");
    auto p = PrefetchManager::GetPrefetcher(*video, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->FilePath(),
              (std::filesystem::path(Engine::Platform::PersistentDataPath()) / "walk.mp4.prefetch").string());
    Fill(*p, 5);
    EXPECT_EQ(p->WritedIndex, 5);
    EXPECT_EQ(p->FileSize(), 5 * VS);
    EXPECT_EQ(std::filesystem::file_size(p->FilePath()), static_cast<std::uintmax_t>(5 * VS));

    auto tex = Engine::Texture2D::Create(VW, VH, Engine::TextureFormat::RGB24);
    // Slot k holds source times [k / fps, (k + 1) / fps).
    for (auto [time, slot] : std::vector<std::pair<double, int>>{{0.0, 0}, {0.0999, 2}, {0.1, 3}, {4.0 / 30.0, 4}}) {
        // At 30 fps, 0.0999 s gives 2.997 and so slot 2, while 0.1 s gives 3. The time is rounded
        // down, not to the nearest slot.
        ASSERT_TRUE(p->Load(time, *tex)) << time;
        EXPECT_EQ(tex->RawData(), FrameBytes(slot)) << time;
    }
    // Beyond the written slots, or before the start, the texture keeps what it had.
    for (double time : {5.0 / 30.0, 9.0, -0.5}) {
        // Five slots are written, so 5/30 s asks for slot 5, the first one missing. The texture
        // still holds frame 4 from the last pass of the loop above.
        EXPECT_FALSE(p->Load(time, *tex)) << time;
        EXPECT_EQ(tex->RawData(), FrameBytes(4));
    }
    // Reset starts again at slot 0 over the old contents.
    p->Reset();
    ASSERT_TRUE(p->Save(FrameBytes(9).data()));
    EXPECT_EQ(p->WritedIndex, 1);
    ASSERT_TRUE(p->Load(0.0, *tex));
    EXPECT_EQ(tex->RawData(), FrameBytes(9));
    // The file may still hold old bytes for slot 1, but WritedIndex is 1 again, and that count
    // decides what is available.
    EXPECT_FALSE(p->HasPrefetchAvailable(1.0 / 30.0));
}

TEST_F(PrefetchTest, ProgressAndCoverage) {
    auto video = Video("/v/ten.mp4", 30.0f, 10.0f);
    auto p = PrefetchManager::GetPrefetcher(*video, true);
    ASSERT_NE(p, nullptr);
    Fill(*p, 29);
    EXPECT_FALSE(p->HasPrefetchAvailable(0.999)) << "0.999 s at 30 fps is slot 29";
    // 0.96 * 30 = 28.8 falls in slot 28, the last of the 29 written.
    EXPECT_TRUE(p->HasPrefetchAvailable(0.96));
    EXPECT_FALSE(p->HasEnoughData()) << "29 slots are less than a second";
    Fill(*p, 1);
    EXPECT_TRUE(p->HasPrefetchAvailable(0.999));
    EXPECT_FALSE(p->HasEnoughData()) << "exactly one second is not more than one";
    // This brings the count to 29 + 1 + 268 = 298. The video has 10 * 30 = 300 frames, yet one
    // more slot is enough for Finished.
    Fill(*p, 268);
    EXPECT_TRUE(p->HasEnoughData());
    EXPECT_FALSE(p->Finished());
    Fill(*p, 1);
    EXPECT_EQ(p->WritedIndex, 299);
    EXPECT_TRUE(p->Finished());
    // Progress is measured against 298, two below the frame count, and is not clamped: a finished
    // fill reports slightly more than 1.
    EXPECT_FLOAT_EQ(p->Progress(), 299.0f / 298.0f);
}

TEST_F(PrefetchTest, AFailedWriteIsNeverServedAndStopsTheFill) {
    auto video = Video("/v/full.mp4", 30.0f, 10.0f, true);
    auto p = PrefetchManager::GetPrefetcher(*video, true);
    ASSERT_NE(p, nullptr);
    Fill(*p, 2);
    {
        // The limit is 2 * 24 + 12 = 60 bytes, and slot 2 covers bytes 48 to 71, so its write
        // breaks off halfway. The block ends the limit before the later checks.
        FileSizeLimit full(static_cast<rlim_t>(2 * VS + VS / 2)); // slot 2 only half fits
        EXPECT_FALSE(p->Save(FrameBytes(2).data()));
    }
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(p->WriteFailed());
    EXPECT_EQ(p->WritedIndex, 2) << "the failed slot is not counted";
    EXPECT_FALSE(p->HasPrefetchAvailable(2.0 / 30.0));
    // The asset is on a layer, so the refusal comes from the missing slot and not from the layer
    // rule.
    EXPECT_FALSE(PrefetchManager::HasPrefetchAvailable(*video, 2.0 / 30.0, false));
    auto tex = Engine::Texture2D::Create(VW, VH, Engine::TextureFormat::RGB24);
    EXPECT_FALSE(p->Load(2.0 / 30.0, *tex));
    // A new texture is all zero, while frame 2 starts with byte 14: zeros here show that the
    // half-written slot was not copied in.
    EXPECT_EQ(tex->RawData(), std::vector<std::uint8_t>(VS, 0));
    // Later frames would land in the wrong slot: they are refused until the fill starts over.
    EXPECT_FALSE(p->Save(FrameBytes(3).data()));
    EXPECT_EQ(p->WritedIndex, 2);
    EXPECT_EQ(dialogs, 1) << "reported once";
    ASSERT_TRUE(p->Load(1.0 / 30.0, *tex));
    EXPECT_EQ(tex->RawData(), FrameBytes(1)) << "the slots before it still serve";
    // Reset also lifts the failed state, so saving is possible again from slot 0.
    p->Reset();
    EXPECT_TRUE(p->Save(FrameBytes(0).data()));
}

TEST_F(PrefetchTest, TheVideoAssetUsesTheCacheOnlyOnALayerOutsideExportAndFetchAhead) {
    auto video = Video("/v/clip.mp4", 30.0f, 10.0f, true);
    auto p = PrefetchManager::GetPrefetcher(*video, true);
    Fill(*p, 30);
    EXPECT_TRUE(PrefetchManager::HasPrefetchAvailable(*video, 0.5, false));
    EXPECT_TRUE(PrefetchManager::ContainsPrefetch(*video));
    // Layer times map to media times when asked.
    video->MapbackTime = [](float t) { return static_cast<double>(t) + 1.0; };
    // The flag asks for the mapping: 0.5 s becomes 1.5 s, slot 45, beyond the 30 written. Without
    // it 0.5 s stays slot 15, which is there.
    EXPECT_FALSE(PrefetchManager::HasPrefetchAvailable(*video, 0.5, true));
    EXPECT_TRUE(PrefetchManager::HasPrefetchAvailable(*video, 0.5, false));
    video->MapbackTime = [](float t) { return static_cast<double>(t) * 0.5; };
    auto tex = PrefetchManager::CreatePrefetchTex(*video);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->Width(), VW);
    EXPECT_EQ(tex->Format(), Engine::TextureFormat::RGB24);
    PrefetchManager::LoadPrefetch(*video, 0.4f, *tex);
    EXPECT_EQ(tex->RawData(), FrameBytes(6)) << "layer 0.4 s is media 0.2 s, slot 6";

    video->FetchAhead = true;
    // Slot 6 is written, so only the FetchAhead flag can cause this refusal. It is cleared before
    // the export check so that the two conditions are tested apart.
    EXPECT_FALSE(PrefetchManager::HasPrefetchAvailable(*video, 0.2, false));
    video->FetchAhead = false;
    Quorvel::Logic::NodeServices::Get().IsExporting = [] { return true; };
    EXPECT_FALSE(PrefetchManager::HasPrefetchAvailable(*video, 0.2, false));
    Quorvel::Logic::NodeServices::Reset();
    auto loose = Video("/v/clip.mp4"); // the panel's own asset, without a layer
    EXPECT_FALSE(PrefetchManager::HasPrefetchAvailable(*loose, 0.2, false));
}

TEST_F(PrefetchTest, AssetsOfOnePathShareOnePrefetcher) {
    auto a = Video("/x/shared.mp4", 30.0f, 10.0f, true);
    auto b = Video("/x/shared.mp4", 30.0f, 10.0f, true);
    auto p = PrefetchManager::GetPrefetcher(*a, true);
    ASSERT_NE(p, nullptr);
    // With false the call only looks up the pool; with true it may create. Both must give the
    // prefetcher made for the other asset.
    EXPECT_EQ(PrefetchManager::GetPrefetcher(*b, false), p);
    EXPECT_EQ(PrefetchManager::GetPrefetcher(*b, true), p);
    Fill(*p, 3);
    // The path is copied now because the file is looked for after the prefetcher has been
    // destroyed.
    const std::string file = p->FilePath();
    a.reset(); // the panel disposes its asset; the prefetcher keeps serving
    EXPECT_TRUE(PrefetchManager::HasPrefetchAvailable(*b, 0.05, false));
    PrefetchManager::DeletePrefetcher(*b);
    EXPECT_FALSE(PrefetchManager::ContainsPrefetch(*b));
    EXPECT_TRUE(p->Destroyed());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(PrefetchManager::GetPrefetcher(*b, false), nullptr);
    // A file of the same name from another folder blocks a second prefetcher.
    auto c = Video("/y/shared.mp4");
    auto d = Video("/z/shared.mp4");
    // The cache name is built from the file name alone, so both videos map to shared.mp4.prefetch.
    // The first creates that file, and the second finds it taken and gets null.
    ASSERT_NE(PrefetchManager::GetPrefetcher(*c, true), nullptr);
    EXPECT_EQ(PrefetchManager::GetPrefetcher(*d, true), nullptr);
}

TEST_F(PrefetchTest, LeftoversAreDeletedAtStartSoInitSucceedsAgain) {
    auto video = Video("/v/old.mp4");
    const std::string left =
        (std::filesystem::path(Engine::Platform::PersistentDataPath()) / "old.mp4.prefetch").string();
    const std::string other = (std::filesystem::path(Engine::Platform::PersistentDataPath()) / "keep.txt").string();
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the manager looks for it.
    std::ofstream(left) << "stale";
    std::ofstream(other) << "not a cache";
    EXPECT_EQ(PrefetchManager::GetPrefetcher(*video, true), nullptr) << "the file of that name exists";
    LogCapture log;
    PrefetchManager::CheckCleanUnusedCache();
    EXPECT_TRUE(log.Contains("delete unused prefetch file:" + left));
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(other));
    auto p = PrefetchManager::GetPrefetcher(*video, true);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(std::filesystem::exists(left));
    PrefetchManager::Clean();
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(p->Destroyed());
    EXPECT_EQ(p->WritedIndex, 0);
    // Cleaning spares files that are no prefetch files, so the test has to remove this one itself.
    std::filesystem::remove(other);
}

} // namespace
} // namespace QvTest
