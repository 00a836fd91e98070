// The frame-cache file: slot layout, what Load reads and what it serves without reading, rewinds,
// and storage failures.
#include "PlaybackFixture.h"
#include "model/playback/Playback.h"

#include <cstdio>

namespace QvTest {
namespace {

class TexProxyTest : public PlaybackTestBase {
protected:
    // Parks a frame whose every byte is `value`, as the frame request does after its read-back.
    std::shared_ptr<TexProxy> SaveFrame(std::uint8_t value, int w = W, int h = H) {
        auto p = std::make_shared<TexProxy>(w, h);
        auto& raw = TexProxy::SharedWriteTexture->RawData();
        std::fill(raw.begin(), raw.end(), value);
        p->Apply();
        EXPECT_TRUE(p->Save());
        return p;
    }
    static void OverwriteFile(std::int64_t offset, std::int64_t count, std::uint8_t value) {
        std::FILE* f = std::fopen(TexProxy::FilePath().c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fseek(f, static_cast<long>(offset), SEEK_SET);
        std::vector<std::uint8_t> bytes(static_cast<size_t>(count), value);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

TEST_F(TexProxyTest, SlotsLieAtFrameSizeOffsetsAndLoadReadsOnlyWhenItMust) {
    auto f0 = SaveFrame(10), f1 = SaveFrame(11), f2 = SaveFrame(12);
    EXPECT_EQ(TexProxy::WritedIndex, 3);
    EXPECT_EQ((std::vector<std::int64_t>{f0->FileIndex, f1->FileIndex, f2->FileIndex}),
              (std::vector<std::int64_t>{0, 1, 2}));
    auto bytes = ReadCacheFile();
    ASSERT_EQ(bytes.size(), static_cast<size_t>(3 * S));
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[S], 11);
    EXPECT_EQ(bytes[2 * S + S - 1], 12);

    // The frame saved last is still in the write texture: no read.
    EXPECT_EQ(f2->Load(), TexProxy::SharedWriteTexture);
    // Frame 0 comes from slot 0 at offset 0.
    auto t0 = f0->Load();
    ASSERT_EQ(t0, TexProxy::SharedReadTexture);
    EXPECT_EQ(t0->RawData().front(), 10);
    EXPECT_EQ(t0->RawData().back(), 10);
    // Loading it again serves the read texture as it is: a changed slot is not read again.
    OverwriteFile(0, S, 99);
    EXPECT_EQ(f0->Load()->RawData().front(), 10);
    // Another slot is read.
    EXPECT_EQ(f1->Load()->RawData().front(), 11);
    EXPECT_EQ(f0->Load()->RawData().front(), 99);
}

TEST_F(TexProxyTest, RewindWritesOverSlotZeroAndNeverShrinksTheFile) {
    auto old0 = SaveFrame(1);
    SaveFrame(2);
    TexProxy::Reset();
    EXPECT_EQ(TexProxy::WritedIndex, 0);
    auto new0 = SaveFrame(7);
    EXPECT_EQ(new0->FileIndex, 0);
    EXPECT_EQ(CacheFileSize(), static_cast<std::uintmax_t>(2 * S));
    SaveFrame(8); // so slot 0 is no longer the frame saved last
    EXPECT_EQ(old0->Load()->RawData().front(), 7) << "a proxy of the old slot 0 reads the new frame";
}

TEST_F(TexProxyTest, AFullDiskGetsTheFilesRoomBackAndTheNextFrameGoesToSlotZero) {
    SaveFrame(1);
    SaveFrame(2);
    ASSERT_EQ(CacheFileSize(), static_cast<std::uintmax_t>(2 * S));
    EXPECT_TRUE(Quorvel::Logic::Playback::FreeCacheRoom());
    EXPECT_EQ(CacheFileSize(), 0u) << "a rewind alone would keep the file's length";
    EXPECT_EQ(TexProxy::WritedIndex, 0);
    EXPECT_FALSE(Quorvel::Logic::Playback::FreeCacheRoom()) << "nothing left to give";
    auto again = SaveFrame(5);
    EXPECT_EQ(again->FileIndex, 0);
    EXPECT_EQ(CacheFileSize(), static_cast<std::uintmax_t>(S));
}

TEST_F(TexProxyTest, HdSlotsAreFullFrames) {
    TexProxy p(1280, 720);
    EXPECT_EQ(p.Size(), 2764800);
    for (int k = 0; k < 4; ++k) SaveFrame(static_cast<std::uint8_t>(k + 1), 1280, 720);
    EXPECT_EQ(CacheFileSize(), 4u * 2764800u);
    auto bytes = ReadCacheFile();
    EXPECT_EQ(bytes[8294400 - 1], 3);
    EXPECT_EQ(bytes[8294400], 4) << "slot 3 starts at byte 8,294,400";
}

TEST_F(TexProxyTest, MemoryProxyNeverTouchesTheFile) {
    auto f = Engine::RenderTexture::Create(W, H);
    Engine::Graphics::SetRenderTarget(f);
    Engine::Graphics::ClearRenderTarget(false, true, glm::vec4(1, 0, 0, 1));
    TexProxy p(W, H, TexProxy::EStorage::Memory);
    Engine::RenderTexture::SetActive(f);
    ASSERT_TRUE(p.ReadPixels(0, 0, W, H, 0, 0));
    Engine::RenderTexture::SetActive(nullptr);
    p.Apply();
    EXPECT_TRUE(p.Save());
    EXPECT_EQ(TexProxy::WritedIndex, 0);
    EXPECT_EQ(CacheFileSize(), 0u);
    ASSERT_EQ(p.Load(), p.MyTex);
    EXPECT_EQ(p.MyTex->RawData()[0], 255);
    p.Release();
    EXPECT_EQ(p.MyTex, nullptr);
}

TEST_F(TexProxyTest, FullStorageIsReportedAndTheSlotStaysFree) {
    SaveFrame(1);
    {
        FileSizeLimit full(static_cast<rlim_t>(S + S / 2));
        TexProxy p(W, H);
        EXPECT_FALSE(p.Save());
    }
    EXPECT_EQ(TexProxy::WritedIndex, 1);
    EXPECT_EQ(services.errorDialogs, 1);
    // The next frame takes the slot the failed one did not get.
    EXPECT_EQ(SaveFrame(2)->FileIndex, 1);
}

TEST_F(TexProxyTest, ReadingASlotThatHoldsNoFrameFails) {
    SaveFrame(1);
    SaveFrame(2);
    TexProxy stale(W, H);
    stale.FileIndex = 5; // beyond the written part of the file
    EXPECT_EQ(stale.Load(), nullptr);
    EXPECT_EQ(services.errorDialogs, 1);
}

TEST_F(TexProxyTest, InitReplacesAnOldFileAndDestroyDeletesIt) {
    SaveFrame(1);
    ASSERT_GT(CacheFileSize(), 0u);
    TexProxy::ForceReset();
    EXPECT_TRUE(TexProxy::IsOpen());
    EXPECT_EQ(CacheFileSize(), 0u);
    EXPECT_EQ(TexProxy::WritedIndex, 0);
    LogCapture log;
    TexProxy::Destroy();
    EXPECT_FALSE(std::filesystem::exists(TexProxy::FilePath()));
    EXPECT_TRUE(log.Contains("texture cache deleted:" + TexProxy::FilePath()));
    // A closed file makes every save fail, reported like a full disk.
    TexProxy p(W, H);
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(services.errorDialogs, 1);
}

TEST_F(TexProxyTest, AFileThatCannotBeOpenedIsLogged) {
    TexProxy::Destroy();
    std::filesystem::create_directories(std::filesystem::path(TexProxy::FilePath()) / "blocker");
    LogCapture log;
    TexProxy::Init();
    EXPECT_FALSE(TexProxy::IsOpen());
    EXPECT_TRUE(log.Contains("Cannot open file:" + TexProxy::FilePath()));
    EXPECT_TRUE(log.Contains("texture cache filedelete error:."));
    std::filesystem::remove_all(TexProxy::FilePath());
}

} // namespace
} // namespace QvTest
