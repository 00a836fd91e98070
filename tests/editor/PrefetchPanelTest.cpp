// The render-ahead panel on a video layer made here: starting fills the layer's prefetch file
// with every frame at the decode size, keep leaves it for playback, and a cache of a second or
// less is refused by keep and deleted on close. Labels and the decode scale by table.
#include "StatusBarFixture.h"

#include "media/QVAssetVideo.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/playback/PrefetchManager.h"
#include "model/playback/Prefetcher.h"
#include "support/Text.h"
#include "ui/UiShots.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIOverlay.h"
#include "ui/editor/panels/UIPrefetcher.h"

#include <filesystem>

namespace QvTest {

using Quorvel::Logic::NodeMediaVideo;
using Quorvel::UI::UIPrefetcher;

// Runs the render-ahead panel against real files: ffmpeg makes a clip, Import turns it into a
// layer, and Panel opens the panel on that layer without going through the menus. The start button
// toggles the fill, which advances as the tests step frames, and the cache object tells how far it
// got. Keep and close are then judged by whether the file is still on disk. The free-space limit
// is a static shared by all tests, so the fixture lowers it before each one and puts it back
// afterwards.
class PrefetchPanel : public StatusBar {
protected:
    // The fill runs whatever the free space of the machine running the tests.
    void SetUp() override {
        StatusBar::SetUp();
        UIPrefetcher::MinFreeMB = 0;
    }
    void TearDown() override {
        // A test may have changed the static limit as well, so it is set back here whatever value
        // it holds.
        UIPrefetcher::MinFreeMB = 2048;
        StatusBar::TearDown();
    }
    UIPrefetcher* Panel(const std::shared_ptr<Quorvel::Logic::Node>& layer) {
        UIPrefetcher* p = UIPrefetcher::Open(Editor()->Helper->Owner());
        p->Activate(std::dynamic_pointer_cast<NodeMediaVideo>(layer));
        // One frame, so that the panel is laid out before a test taps its buttons.
        ui->Step();
        return p;
    }
    void TapPanel(const std::string& path) { TapAt("EditorCanvas/Helper/Prefetcher/Panel/", path); }
};

TEST_F(PrefetchPanel, StartFillsTheCacheWithEveryFrameAndKeepLeavesItForPlayback) {
    const std::string clip = media.File("clip.mp4");
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i testsrc=size=160x90:rate=30:duration=2 -pix_fmt yuv420p", clip));
    ASSERT_NE(Open(), nullptr);
    auto layer = Import(clip);
    UIPrefetcher* panel = Panel(layer);
    ASSERT_TRUE(panel->IsShown());
    auto cache = panel->Cache();
    ASSERT_NE(cache, nullptr);
    TapPanel("StartBtn");
    EXPECT_TRUE(panel->IsFetching());
    // The bound turns a stuck fill into a failed check below instead of an endless loop.
    for (int i = 0; i < 2000 && panel->IsFetching(); ++i) StepWaiting();
    EXPECT_FALSE(panel->IsFetching());
    EXPECT_TRUE(cache->Finished());
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-prefetch.png")));
    const std::string file = cache->FilePath();
    // Frames lie in the file back to back with no header: its length is the number written times
    // the bytes of one frame.
    EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(file)), cache->WritedIndex * cache->Size());
    // Two seconds at 30 frames a second make 60 frames; 59 leaves room for one missing at the end.
    EXPECT_GE(cache->WritedIndex, 59);
    TapPanel("SaveBtn");
    EXPECT_FALSE(panel->IsShown());
    EXPECT_TRUE(std::filesystem::exists(file));
    auto* video = std::dynamic_pointer_cast<NodeMediaVideo>(layer)->AssetVideo.get();
    EXPECT_TRUE(Quorvel::Logic::PrefetchManager::ContainsPrefetch(*video)) << "the layer's decoder finds it";
}

TEST_F(PrefetchPanel, AShortCacheIsNotKeptAndGoesWithTheClose) {
    const std::string clip = media.File("short.mp4");
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i testsrc=size=160x90:rate=30:duration=3 -pix_fmt yuv420p", clip));
    ASSERT_NE(Open(), nullptr);
    UIPrefetcher* panel = Panel(Import(clip));
    auto cache = panel->Cache();
    ASSERT_NE(cache, nullptr);
    TapPanel("StartBtn");
    // Stops as soon as one frame is written, so the pause comes well before the cache holds a
    // second.
    for (int i = 0; i < 2000 && cache->WritedIndex == 0; ++i) StepWaiting();
    TapPanel("StartBtn"); // pause after a few frames
    EXPECT_FALSE(panel->IsFetching());
    ASSERT_GT(cache->WritedIndex, 0);
    ASSERT_FALSE(cache->HasEnoughData());
    TapPanel("SaveBtn");
    EXPECT_TRUE(panel->IsShown()) << "keep waits for more than a second of frames";
    // Taken before the close, which deletes the file at this path.
    const std::string file = cache->FilePath();
    TapPanel("Close");
    EXPECT_FALSE(panel->IsShown());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PrefetchPanel, TooLittleFreeStorageShowsTheStorageDialogInstead) {
    const std::string clip = media.File("low.mp4");
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i testsrc=size=160x90:rate=30:duration=1 -pix_fmt yuv420p", clip));
    ASSERT_NE(Open(), nullptr);
    // The cast comes first because shifting a 32-bit int by 40 is undefined.
    UIPrefetcher::MinFreeMB = std::int64_t(1) << 40; // more than any disk holds
    UIPrefetcher* panel = Panel(Import(clip));
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(panel->Cache(), nullptr);
    Quorvel::UI::UIOverlay* overlay = Quorvel::UI::UIOverlay::Existing();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->Dlg->Shown());
}

TEST_F(PrefetchPanel, LabelsAndDecodeScale) {
    QvTest::UseEnglishStrings();
    struct {
        std::int64_t bytes;
        const char* text;
    } sizes[] = {{1073741823, "Cache size:[1023.0M]"}, {1073741824, "Cache size:[1.00GB]"}, {0, "Cache size:[0.0M]"}};
    // One byte below 1 GiB is still shown in M, as 1023.0: the part of a megabyte is cut off, as
    // rounding would give 1024.0.
    for (const auto& c : sizes) EXPECT_EQ(UIPrefetcher::SizeText(c.bytes), c.text);
    // 512 and 1536 add up to 2048, or 2.0 when divided by 1024; 10300 gives 10.06, shown as 10.0
    // and not rounded up to 10.1.
    EXPECT_EQ(UIPrefetcher::SpaceText(512, 1536, 10300), "Storage:[2.0GB/10.0GB]");
    EXPECT_NEAR(UIPrefetcher::DecodeScale({1280, 720}, {1920, 1080}), 2.0f / 3.0f, 1e-6f);
    // 100/1920 and 50/1080 are both about 0.05, so the result is held at the lower limit of 0.1.
    EXPECT_FLOAT_EQ(UIPrefetcher::DecodeScale({100, 50}, {1920, 1080}), 0.1f);
    // The plain ratio is 2; the scale stops at 1, so frames are not enlarged.
    EXPECT_FLOAT_EQ(UIPrefetcher::DecodeScale({3840, 2160}, {1920, 1080}), 1.0f);
}

} // namespace QvTest
