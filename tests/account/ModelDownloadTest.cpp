/*
 * Drives AppAssetsDownload through whole downloads of the face model set from the test object
 * store, then checks what lands on disk and what the end callback reports. The fixture prepares
 * three matching maps: model bytes, their SHA-256 digests and the bundle's entries. A test may
 * spoil one of them, packs the entries with Bundle, puts the zip in the store, sets the digest
 * table and calls Run, which steps until the end callback arrives. Digest table, platform and
 * store address are set through static calls, so they outlast a test unless put back.
 */
#include "account/SettingMissing.h"
#include "account/ShareFixture.h"

#include "account/assets/AppAssetsDownload.h"
#include "account/crypto/Digest.h"
#include "engine/platform/Platform.h"
#include "vision/face/FacePipeline.h"

#include <zip.h>

namespace QvTest {
namespace {

using namespace Quorvel;
using namespace Quorvel::Account;
namespace fs = std::filesystem;

// A bundle zip (in memory) with the given entries.
std::string Bundle(const std::map<std::string, std::string>& entries) {
    zip_error_t err;
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    // zip_close gives up the archive's hold on src. This extra reference keeps the written bytes
    // readable afterwards, and zip_source_free below drops it.
    zip_source_keep(src);
    zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    for (const auto& [name, data] : entries) {
        // The final 0 leaves the bytes with the caller. libzip reads them at zip_close, not here,
        // so `entries` must stay unchanged until then.
        zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
        zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE);
    }
    zip_close(z);
    zip_source_open(src);
    // The position at the end gives the archive's size. Without the seek back to the start, the
    // read would begin at the end and yield nothing.
    zip_source_seek(src, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    std::string out(static_cast<size_t>(size), '\0');
    zip_source_read(src, out.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(src);
    zip_source_free(src);
    return out;
}

// Sets the uncompressed size an entry of `zip` declares, in its local and its central header.
void DeclareSize(std::string& zip, const std::string& name, std::uint32_t size) {
    // Zip numbers are little-endian: 3000000000 is 0xB2D05E00 and is written as 00 5E D0 B2. Four
    // bytes replace four, so offsets elsewhere in the zip still hold.
    auto put32 = [&](size_t at) {
        for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    // In a local header the uncompressed size lies 22 bytes from the signature and the name 30.
    // The comparison covers name.size() characters, so `name` must not be the beginning of another
    // entry's name.
    for (size_t at = zip.find("PK\x03\x04"); at != std::string::npos; at = zip.find("PK\x03\x04", at + 4))
        if (zip.compare(at + 30, name.size(), name) == 0) put32(at + 22);
    // The central header has the same two fields at 24 and 46. Both copies are changed so that
    // they agree.
    for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4))
        if (zip.compare(at + 46, name.size(), name) == 0) put32(at + 24);
}

class ModelDownloadTest : public ShareTest {
protected:
    // Some tests call this again for each case. The maps are filled by key, so changed or erased
    // items return to their matching state, but an item added under a new key would stay.
    void SetUp() override {
        ShareTest::SetUp();
        const auto set = AppAssetsDownload::SetOf("_facediy");
        for (const auto& file : set.files) {
            models[file] = "model bytes of " + file + std::string(3000, static_cast<char>(file.size()));
            digests["FaceDIY/" + file] = Hex(Sha256(models[file]));
            entries["Assets/AppAssets/FaceDIY/" + file] = models[file];
        }
        // Seen from the FaceDIY folder, this path leads to the parent of AppAssets. The install
        // test checks that no such file appears there.
        entries["../../outside.onnx"] = "not ours";
        std::error_code ec;
        fs::remove_all(fs::path(Env::AppAssetsDir()) / "FaceDIY", ec);
    }
    // The download is cancelled first, because its callbacks refer to locals of Run and of the
    // test.
    void TearDown() override {
        download.Cancel();
        AppAssetsDownload::SetDigestsForTests({});
        Env::SetPlatform(EPlatform::Linux);
        ShareTest::TearDown();
    }
    // Runs a download of the face set to its end.
    bool Run(bool& ok, std::string& message, std::vector<float>* progress = nullptr) {
        // `ok` and `message` are written by the end callback alone, so callers assert the returned
        // value before reading them and preset `ok` to the opposite of what they expect.
        bool done = false;
        download.Start(
            "_facediy",
            [&](float p) {
                if (progress) progress->push_back(p);
            },
            [&](bool k, const std::string& m) {
                ok = k;
                message = m;
                done = true;
            });
        return StepUntil([&] { return done; });
    }

    // Keyed differently: `models` by bare file name, `digests` by "FaceDIY/" plus the name,
    // `entries` by the full path inside the bundle.
    std::map<std::string, std::string> models, digests, entries;
    AppAssetsDownload download;
};

TEST_F(ModelDownloadTest, ABundleWhoseFilesMatchTheirDigestsIsInstalled) {
    EXPECT_EQ(AppAssetsDownload::ObjectKey("_facediy"), "ai_facediy_linux");
    EXPECT_EQ(AppAssetsDownload::ObjectKey("_sam2"), "ai_sam2_linux");
    store.Put("quorvel-appassets", "ai_facediy_linux", Bundle(entries));
    AppAssetsDownload::SetDigestsForTests(digests);
    // Makes sure the later positive check is the work of this download and not of files left from
    // before.
    ASSERT_FALSE(Data::FacePipeline::IsAppAssetsDownloaded());
    bool ok = false;
    std::string message;
    std::vector<float> progress;
    ASSERT_TRUE(Run(ok, message, &progress));
    EXPECT_TRUE(ok) << message;
    EXPECT_TRUE(Data::FacePipeline::IsAppAssetsDownloaded());
    for (const auto& [file, bytes] : models) {
        std::ifstream in(fs::path(Env::AppAssetsDir()) / "FaceDIY" / file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << file;
    }
    EXPECT_FALSE(fs::exists(fs::path(Env::AppAssetsDir()).parent_path() / "outside.onnx"));
    EXPECT_FALSE(fs::exists(fs::path(Engine::Platform::TemporaryCachePath()) / AppAssetsDownload::TempFileName));
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(store.Refused(), 0);
}

TEST_F(ModelDownloadTest, ABundleThatDoesNotMatchItsDigestsInstallsNothing) {
    struct Case {
        std::string what;
        std::function<void()> spoil;
        std::string reason;
    };
    // The lambdas hold the fixture's maps by reference and run after SetUp has refilled them. The
    // first changes bytes but keeps the old digest, the second drops a digest, and the third drops
    // the last model by name.
    const std::vector<Case> cases = {
        {"a changed model", [&] { entries["Assets/AppAssets/FaceDIY/" + models.begin()->first] += "x"; },
         "digest mismatch"},
        {"a missing digest", [&] { digests.erase(digests.begin()); }, "no digest ships"},
        {"a missing model", [&] { entries.erase("Assets/AppAssets/FaceDIY/" + models.rbegin()->first); },
         "the bundle has no"},
    };
    for (const Case& c : cases) {
        SetUp();
        c.spoil();
        store.Put("quorvel-appassets", "ai_facediy_linux", Bundle(entries));
        AppAssetsDownload::SetDigestsForTests(digests);
        bool ok = true;
        std::string message;
        ASSERT_TRUE(Run(ok, message)) << c.what;
        EXPECT_FALSE(ok) << c.what;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
        EXPECT_FALSE(Data::FacePipeline::IsAppAssetsDownloaded()) << c.what;
        std::error_code ec;
        // With an error code, a missing folder gives an empty range instead of throwing, so an
        // absent folder passes just as an empty one does.
        for (const auto& e : fs::directory_iterator(fs::path(Env::AppAssetsDir()) / "FaceDIY", ec))
            ADD_FAILURE() << c.what << " left " << e.path();
    }
}

// A small bundle may unpack to gigabytes: an entry that says it is larger than a model can be is
// refused before a byte is written, and one that holds more than it says stops where it said.
TEST_F(ModelDownloadTest, AnEntryLargerThanAModelIsRefusedBeforeItIsWritten) {
    const std::string name = "Assets/AppAssets/FaceDIY/" + models.begin()->first;
    struct Case {
        const char* what;
        std::uint32_t declared;
        std::string reason;
    } cases[] = {
        {"three gigabytes declared", 3000000000u, "more than the 536870912 a model may be"},
        {"more inside than declared", 100u, "FaceDIY/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // The size is patched after packing, since libzip writes the true one. The model holds
        // over 3000 bytes, so declaring 100 understates it, while 3000000000 still fits in 32
        // bits.
        std::string bundle = Bundle(entries);
        DeclareSize(bundle, name, c.declared);
        store.Put("quorvel-appassets", "ai_facediy_linux", bundle);
        AppAssetsDownload::SetDigestsForTests(digests);
        bool ok = true;
        std::string message;
        ASSERT_TRUE(Run(ok, message));
        EXPECT_FALSE(ok);
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_FALSE(Data::FacePipeline::IsAppAssetsDownloaded());
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fs::path(Env::AppAssetsDir()) / "FaceDIY", ec))
            ADD_FAILURE() << "left " << e.path();
    }
}

TEST_F(ModelDownloadTest, WithoutABundleOrSettingsTheDownloadSaysWhy) {
    AppAssetsDownload::SetDigestsForTests(digests);
    bool ok = true;
    std::string message;
    ASSERT_TRUE(Run(ok, message));
    EXPECT_FALSE(ok);
    // rfind with position 0 can match at the start only, so this tests for a prefix.
    EXPECT_EQ(message.rfind("Get object failed. ", 0), 0u) << message;

    Env::SetPlatform(EPlatform::Iphone);
    ASSERT_TRUE(Run(ok, message));
    EXPECT_EQ(message.rfind("Get object failed. ", 0), 0u) << message;
    Env::SetPlatform(EPlatform::Linux);

    OSSManager::SetEndPoint("");
    ASSERT_TRUE(Run(ok, message));
    EXPECT_FALSE(ok);
    EXPECT_NE(message.find(Quorvel::Account::SettingMissing("_info_unset_OSSEndPoint")), std::string::npos) << message;
}

TEST_F(ModelDownloadTest, TheShippedTableIsReadFromTheResources) {
    // The table that ships has no lines yet: every file is refused until the bundles' publisher adds them.
    const auto shipped = AppAssetsDownload::Digests();
    // A SHA-256 digest is 32 bytes, hence 64 hex digits. An empty table passes without a check.
    for (const auto& [name, digest] : shipped) EXPECT_EQ(digest.size(), 64u) << name;
    store.Put("quorvel-appassets", "ai_facediy_linux", Bundle(entries));
    bool ok = true;
    std::string message;
    ASSERT_TRUE(Run(ok, message));
    // Once the table has lines, this test asks only that the download ends, whatever its outcome.
    if (shipped.empty()) EXPECT_NE(message.find("no digest ships"), std::string::npos) << message;
}

} // namespace
} // namespace QvTest
