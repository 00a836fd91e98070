/*
 * Exercises the on-disk mask cache through its whole life: create, write, share, close, reopen and
 * delete. A cache file is a 12-byte header of three 32-bit numbers (mask count, then the side
 * length twice) followed by the masks, one byte per pixel. GetInstance hands out one proxy per
 * name and reports whether it created, resumed, shared or failed. Because open proxies are
 * remembered, the tests call DisposeAllInstances whenever the file itself has to be looked at
 * again.
 */
#include "VisionProject.h"
#include "vision/segment/SAM2MaskFileProxy.h"

#include <filesystem>
#include <fstream>

using namespace Quorvel::Data;
namespace fs = std::filesystem;

namespace {

class MaskCache : public QvTest::VisionProject {
protected:
    void TearDown() override {
        // A proxy left open would make the next test's GetInstance answer Shared instead of
        // CreateNew.
        SAM2MaskFileProxy::DisposeAllInstances();
        VisionProject::TearDown();
    }
    // Reads the file directly rather than through the proxy, so it shows what has really reached
    // the file. A missing file gives three zeros.
    std::vector<std::uint32_t> Header(const std::string& name) {
        std::ifstream f(fs::path(SAM2MaskFileProxy::Folder()) / name, std::ios::binary);
        std::vector<std::uint32_t> h(3);
        f.read(reinterpret_cast<char*>(h.data()), 12);
        return h;
    }
    static std::vector<std::uint8_t> Mask(int size, std::uint8_t v) {
        return std::vector<std::uint8_t>(static_cast<size_t>(size) * size, v);
    }
    const std::string name_ = "0123456789abcdef0123456789abcdef";
};

TEST_F(MaskCache, AppendsMasksKeepsTheCountCurrentAndResumesAfterReopening) {
    std::shared_ptr<SAM2MaskFileProxy> proxy;
    ASSERT_EQ(SAM2MaskFileProxy::GetInstance(name_, 512, proxy), SAM2MaskFileProxy::EResult::CreateNew);
    EXPECT_EQ(Header(name_), (std::vector<std::uint32_t>{0, 512, 512}));
    EXPECT_EQ(proxy->TEX_SIZE(), 262144u);
    // Write returns the new count, so a mask's index is that result minus one: the third call
    // returns 3 and fills index 2 with the value 20.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(proxy->Write(Mask(512, static_cast<std::uint8_t>(10 * k))), k + 1);
    // The count is current after each write, not only at close (a crash keeps the masks usable).
    EXPECT_EQ(Header(name_)[0], 3u);
    EXPECT_EQ(fs::file_size(fs::path(SAM2MaskFileProxy::Folder()) / name_), 12u + 3u * 262144u);

    std::shared_ptr<SAM2MaskFileProxy> shared;
    EXPECT_EQ(SAM2MaskFileProxy::GetInstance(name_, 512, shared), SAM2MaskFileProxy::EResult::Shared);
    EXPECT_EQ(shared, proxy);

    std::vector<std::uint8_t> back;
    ASSERT_TRUE(proxy->Read(2, back));
    EXPECT_EQ(back, Mask(512, 20));
    EXPECT_FALSE(proxy->Read(3, back));
    EXPECT_FALSE(proxy->Read(-1, back));
    // 16 bytes where 262144 are due: nothing is stored and the count returned is 0.
    EXPECT_EQ(proxy->Write(Mask(4, 1)), 0); // wrong size

    SAM2MaskFileProxy::DisposeAllInstances();
    ASSERT_EQ(SAM2MaskFileProxy::GetInstance(name_, 512, proxy), SAM2MaskFileProxy::EResult::Append);
    EXPECT_EQ(proxy->WritedCount, 3);
    EXPECT_EQ(proxy->Write(Mask(512, 99)), 4); // the first new mask gets index 3
    ASSERT_TRUE(proxy->Read(0, back));
    EXPECT_EQ(back, Mask(512, 0));
}

TEST_F(MaskCache, RefusesUnsafeNamesForeignSizesAndKeepsOnlyCompleteMasks) {
    std::shared_ptr<SAM2MaskFileProxy> proxy;
    // The first and last names are 32 characters long like a good one, so length alone does not
    // decide: one holds path characters, the other ends in a g, which is no hex digit.
    for (const char* bad : {"../../../../etc/passwd0123456789", "", "0123456789abcdef0123456789abcdeg"}) {
        EXPECT_EQ(SAM2MaskFileProxy::GetInstance(bad, 512, proxy), SAM2MaskFileProxy::EResult::Failed) << bad;
        EXPECT_FALSE(proxy->SuccessCreated());
        // A failed proxy stays registered under its name, so Shared does not mean usable;
        // SuccessCreated tells.
        EXPECT_EQ(SAM2MaskFileProxy::GetInstance(bad, 512, proxy), SAM2MaskFileProxy::EResult::Shared);
        EXPECT_EQ(proxy->Write(Mask(512, 1)), 0);
    }
    ASSERT_EQ(SAM2MaskFileProxy::GetInstance(name_, 8, proxy), SAM2MaskFileProxy::EResult::CreateNew);
    proxy->Write(Mask(8, 1));
    proxy->Write(Mask(8, 2));
    SAM2MaskFileProxy::DisposeAllInstances();

    // Masks of another size are not appended to.
    EXPECT_EQ(SAM2MaskFileProxy::GetInstance(name_, 16, proxy), SAM2MaskFileProxy::EResult::Failed);
    // Drops the failed proxy, which would otherwise be returned as Shared below.
    SAM2MaskFileProxy::DisposeAllInstances();

    // A file cut inside its second mask keeps the first.
    fs::resize_file(fs::path(SAM2MaskFileProxy::Folder()) / name_, 12 + 64 + 10);
    ASSERT_EQ(SAM2MaskFileProxy::GetInstance(name_, 8, proxy), SAM2MaskFileProxy::EResult::Append);
    // 86 bytes less the 12 of the header leave 74, which is one whole 64-byte mask and 10 bytes
    // over.
    EXPECT_EQ(proxy->WritedCount, 1);
    EXPECT_EQ(proxy->Write(Mask(8, 3)), 2);
    std::vector<std::uint8_t> back;
    // The new mask takes index 1, in place of the partial one.
    ASSERT_TRUE(proxy->Read(1, back));
    EXPECT_EQ(back, Mask(8, 3));

    SAM2MaskFileProxy::DeleteMaskFile(name_);
    EXPECT_FALSE(fs::exists(fs::path(SAM2MaskFileProxy::Folder()) / name_));
}

} // namespace
