#include "account/ShareFixture.h"
#include "account/SilentPeer.h"

#include "account/crypto/Digest.h"
#include "account/store/ShareQR.h"
#include "core/Extension.h"
#include "core/StringTable/StringTable.h"
#include "project/ProjectArchive.h"
#include "project/ProjectFiles.h"
#include "engine/platform/Platform.h"
#include "support/ScratchDataFolder.h"

#include <zlib.h>

namespace QvTest {
namespace {

using namespace Quorvel;
using namespace Quorvel::Account;
namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string KeyOf(const fs::path& folder) { return folder.filename().string() + ".zip"; }

// A store object with the archive of `folder` that expires `left` from now.
void Publish(TestObjectStore& store, const fs::path& folder, Clock::duration left) {
    const fs::path zip = ScratchFile("publish/" + KeyOf(folder));
    ASSERT_TRUE(Project::ProjectArchive::Pack(folder.string(), zip.string()));
    store.Put("proj-test", KeyOf(folder), ReadAll(zip), {{"expires", TestObjectStore::HttpDate(Clock::now() + left)}});
}

TEST_F(ShareTest, AnUploadStoresTheArchiveWithItsMetadataAndExpiry) {
    const fs::path folder = MakeProject("Shared");
    const fs::path zip = ScratchFile("up/" + KeyOf(folder));
    ASSERT_TRUE(Project::ProjectArchive::Pack(folder.string(), zip.string()));
    bool done = false;
    OSSResult result = OSSResult::CheckFailed;
    std::vector<float> progress;
    const auto before = Clock::now();
    OSSManager::Instance().UploadProject(
        zip.string(), KeyOf(folder),
        [&](OSSResult r) {
            result = r;
            done = true;
        },
        [&](float p) { progress.push_back(p); });
    ASSERT_TRUE(WaitFor(done));
    EXPECT_EQ(result, OSSResult::Succeed);
    EXPECT_EQ(store.Refused(), 0) << "signed as the store checks it";
    ASSERT_TRUE(store.Has("proj-test", KeyOf(folder)));
    const auto object = store.Get("proj-test", KeyOf(folder));
    EXPECT_EQ(object.body, ReadAll(zip));
    EXPECT_EQ(object.headers.at("x-amz-meta-mykey1"), "myval1");
    EXPECT_EQ(object.headers.at("x-amz-meta-mykey2"), "myval2");
    EXPECT_EQ(object.headers.at("cache-control"), "No-Cache");
    EXPECT_EQ(object.headers.at("content-type"), "text/html");
    EXPECT_EQ(object.headers.at("content-md5"), Base64(Md5(object.body)));
    const long long expires = StoreClient::ParseHttpDate(object.headers.at("expires"));
    const long long expected = std::chrono::duration_cast<std::chrono::seconds>(
                                   (before + std::chrono::hours(24 * 30)).time_since_epoch())
                                   .count();
    EXPECT_NEAR(static_cast<double>(expires), static_cast<double>(expected), 5.0) << "30 days from the upload";
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);

    // The archive holds the folder's contents with no enclosing folder.
    const auto entries = Project::ProjectArchive::Entries(zip.string());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Shared.qv"), entries.end());
}

TEST_F(ShareTest, AWrongKeyPairFailsTheUploadAndLogsTheStoreError) {
    const fs::path folder = MakeProject("Refused");
    const fs::path zip = ScratchFile("up2/" + KeyOf(folder));
    ASSERT_TRUE(Project::ProjectArchive::Pack(folder.string(), zip.string()));
    PlayerConfig::SetAccessKeySecret(StringCipher::Encrypt("not-the-secret", PlayerConfig::CipherPassPhrase()));
    LogCapture log;
    bool done = false;
    OSSResult result = OSSResult::Succeed;
    OSSManager::Instance().UploadProject(
        zip.string(), KeyOf(folder),
        [&](OSSResult r) {
            result = r;
            done = true;
        },
        nullptr);
    ASSERT_TRUE(WaitFor(done));
    EXPECT_EQ(result, OSSResult::Failed);
    EXPECT_FALSE(store.Has("proj-test", KeyOf(folder)));
    EXPECT_TRUE(log.Contains(
        "Failed with error code: SignatureDoesNotMatch; Error info: bad signature. \nRequestID:REQ1\tHostID:HOST1"));
    EXPECT_FALSE(log.Contains("not-the-secret")) << "secrets are never logged";
}

TEST_F(ShareTest, TheCodePictureDecodesToTheKeyAtLevelH) {
    const std::string key = "0f8fad5b-d9cb-469f-a165-70867728950e.zip";
    const auto px = ShareQR::Encode(key, ShareQR::QR_SIZE, ShareQR::QR_SIZE);
    ASSERT_EQ(px.size(), 300u * 300u * 4u);
    // The logo lies pixel for pixel over rows and columns 118 to 181.
    const auto& logo = ShareQR::Logo();
    for (int y : {0, 31, 63})
        for (int x : {0, 40, 63})
            for (int c = 0; c < 4; ++c) EXPECT_EQ(px[((118 + y) * 300 + 118 + x) * 4 + c], logo[(y * 64 + x) * 4 + c]);
    const fs::path png = ScratchFile("qr/qr.png");
    ASSERT_TRUE(ShareQR::WritePng(png.string(), 300, 300, px));
    EXPECT_EQ(ShareQR::DecodeFile(png.string()), key);
    EXPECT_EQ(ShareQR::LastLevel(), "H");
    EXPECT_EQ(ShareQR::DecodeFile(ScratchFile("qr/none.png").string()), "");
}

TEST_F(ShareTest, ShareKeysHaveTheGuidZipFormOnly) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"0f8fad5b-d9cb-469f-a165-70867728950e.zip", true},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E.zip", true},
        {"0f8fad5b-d9cb-469f-a165-70867728950e", false},
        {"../../../../etc/passwd/aaaaaaaaaaaaaaaaaaaa.zip", false},
        {"0f8fad5b-d9cb-469f-a165-70867728950e.zip.zip", false},
        {"0f8fad5bd9cb-469f-a165-70867728950e0.zip", false},
        {"UIAutoSave", false},
        {"", false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(OSSManager::IsShareKey(text), ok) << text;
    // A picture of any other code is refused before the store is asked.
    const fs::path png = ScratchFile("qr/other.png");
    ASSERT_TRUE(ShareQR::WritePng(png.string(), 300, 300, ShareQR::Encode("UIAutoSave", 300, 300)));
    OSSManager::Instance().LoadQRPicture(png.string(), nullptr, nullptr);
    ASSERT_TRUE(StepUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<std::string>{"_error|_info_qr_not_a_share"});
    EXPECT_TRUE(store.Requests().empty());
    EXPECT_FALSE(Engine::Prefs::HasKey("UIAutoSave"));
}

TEST_F(ShareTest, LoadingTheCodePictureImportsTheProjectAsANewOne) {
    const fs::path folder = MakeProject("Trip");
    Publish(store, folder, std::chrono::hours(24 * 20));
    const fs::path png = ScratchFile("qr/trip.png");
    ASSERT_TRUE(ShareQR::WritePng(png.string(), 300, 300, ShareQR::Encode(KeyOf(folder), 300, 300)));

    bool done = false;
    std::string newFolder;
    OSSManager::Instance().LoadQRPicture(
        png.string(),
        [&](OSSResult r, const std::string& f) {
            EXPECT_EQ(r, OSSResult::Succeed);
            newFolder = f;
            done = true;
        },
        nullptr);
    ASSERT_TRUE(WaitFor(done));
    ASSERT_FALSE(newFolder.empty()) << (errors.empty() ? "" : errors[0]);
    made.push_back(newFolder);
    EXPECT_NE(fs::path(newFolder).filename(), folder.filename()) << "a new project under a new GUID";
    EXPECT_EQ(fs::path(newFolder).parent_path(), fs::path(Env::ProjectBaseDir()));
    EXPECT_EQ(ReadAll(fs::path(newFolder) / Env::LocalMediaFolderName / "note.txt"), "media of Trip");
    EXPECT_FALSE(Project::ProjectFiles::FindProjectFile(newFolder).empty());
    EXPECT_EQ(refreshes, 1) << "the library lists it";
    EXPECT_EQ(Engine::Prefs::GetInt(OSSManager::DownloadedMarker(KeyOf(folder))), 1);
    EXPECT_FALSE(Engine::Prefs::HasKey(KeyOf(folder))) << "the marker key is prefixed";
    EXPECT_FALSE(fs::exists(fs::path(Engine::Platform::TemporaryCachePath()) / OSSManager::ExtractFolder));
    EXPECT_FALSE(fs::exists(fs::path(Engine::Platform::TemporaryCachePath()) / KeyOf(folder)));

    // The same code again: refused before any request.
    const size_t requests = store.Requests().size();
    OSSResult again = OSSResult::Succeed;
    done = false;
    OSSManager::Instance().LoadQRPicture(
        png.string(),
        [&](OSSResult r, const std::string&) {
            again = r;
            done = true;
        },
        nullptr);
    ASSERT_TRUE(WaitFor(done));
    EXPECT_EQ(again, OSSResult::CheckFailed);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "_error|_info_obj_already_downloaded");
    EXPECT_EQ(store.Requests().size(), requests);
}

TEST_F(ShareTest, ExpiryDecidesWhetherAShareDownloads) {
    struct Case {
        const char* name;
        std::string expires; // the object's "Expires" as the store sends it ("" for none)
        bool downloads;
    };
    using std::chrono::hours;
    const auto in = [](Clock::duration d) { return TestObjectStore::HttpDate(Clock::now() + d); };
    const std::vector<Case> cases = {
        {"1 day 23 h: one whole day left", in(hours(47)), false},
        {"2 days 1 h", in(hours(49)), true},
        {"12 h in the past: 0 whole days", in(-hours(12)), false},
        {"3 days in the past: expired", in(-hours(72)), false},
        {"a year in the past", in(-hours(24 * 365)), false},
        {"30 days", in(hours(24 * 30)), true},
        {"no expiry", "", false},
        {"an expiry that does not read", "next Tuesday", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        const fs::path folder = MakeProject("Expiry");
        const fs::path zip = ScratchFile("publish/" + KeyOf(folder));
        ASSERT_TRUE(Project::ProjectArchive::Pack(folder.string(), zip.string()));
        std::map<std::string, std::string> headers;
        if (!c.expires.empty()) headers["expires"] = c.expires;
        store.Put("proj-test", KeyOf(folder), ReadAll(zip), headers);
        const size_t asked = store.Requests().size();
        const Loaded loaded = LoadKey(KeyOf(folder));
        ASSERT_TRUE(loaded.ended);
        if (c.downloads) {
            EXPECT_EQ(loaded.result, OSSResult::Succeed);
            EXPECT_FALSE(loaded.folder.empty());
            made.push_back(loaded.folder);
            EXPECT_TRUE(errors.empty());
        } else {
            EXPECT_EQ(loaded.result, OSSResult::CheckFailed);
            EXPECT_EQ(errors, std::vector<std::string>{"_info_obj_expires|"});
            const auto requests = store.Requests();
            for (size_t i = asked; i < requests.size(); ++i)
                EXPECT_EQ(requests[i].rfind("GET", 0), std::string::npos) << "nothing downloaded: " << requests[i];
        }
    }
}

// A store that does not answer keeps the window going: the check runs on the worker, and the
// call returns at once with the transfer under way.
TEST_F(ShareTest, TheStoreIsAskedOffTheMainThread) {
    SilentPeer silent;
    OSSManager::SetEndPoint(silent.Base());
    Quorvel::Account::SetStallLimitSeconds(1);
    bool done = false;
    OSSResult result = OSSResult::Succeed;
    const auto start = std::chrono::steady_clock::now();
    OSSManager::Instance().LoadQRCode(
        "0f8fad5b-d9cb-469f-a165-70867728950e.zip",
        [&](OSSResult r, const std::string&) {
            result = r;
            done = true;
        },
        nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "returned at once";
    EXPECT_TRUE(OSSManager::Instance().Busy());
    EXPECT_FALSE(done);
    ASSERT_TRUE(StepUntil([&] { return done; }, std::chrono::seconds(40)));
    EXPECT_EQ(result, OSSResult::CheckFailed);
    EXPECT_EQ(errors, std::vector<std::string>{"_info_obj_not_exist|"});
    EXPECT_GE(silent.Connections(), 1);
}

// A picture whose header claims more pixels than a photo has is not decoded: refused from its
// header, whatever its few bytes would unpack to.
TEST_F(ShareTest, APictureOfHugeSizeIsRefusedFromItsHeader) {
    // A 20,000 x 20,000 grey PNG header: a small file that would decode to 1.6 GB of RGBA.
    const fs::path png = ScratchFile("qr/huge.png");
    {
        ASSERT_TRUE(ShareQR::WritePng(png.string(), 1, 1, std::vector<unsigned char>(4, 255)));
        std::string bytes = ReadAll(png);
        // Width and height in the IHDR chunk (bytes 16 to 23), its CRC fixed after them.
        auto put32 = [&](size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
        };
        put32(16, 20000);
        put32(20, 20000);
        bytes[25] = 0; // grey
        put32(29, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17)));
        std::ofstream(png, std::ios::binary) << bytes;
    }
    // A TGA header of 30,000 x 30,000 with a short run-length body.
    const fs::path tga = ScratchFile("qr/huge.tga");
    {
        std::string bytes(18, '\0');
        bytes[2] = 10; // run-length true colour
        bytes[12] = static_cast<char>(30000 & 0xFF);
        bytes[13] = static_cast<char>(30000 >> 8);
        bytes[14] = static_cast<char>(30000 & 0xFF);
        bytes[15] = static_cast<char>(30000 >> 8);
        bytes[16] = 32;
        bytes += std::string(554, '\xFF');
        std::ofstream(tga, std::ios::binary) << bytes;
    }
    for (const fs::path& picture : {png, tga}) {
        SCOPED_TRACE(picture.filename().string());
        std::string why;
        EXPECT_EQ(ShareQR::DecodeFile(picture.string(), &why), "");
        EXPECT_NE(why.find("more than the 52000000 allowed"), std::string::npos) << why;
    }
    // The home screen's entry says there is no code, and asks the store nothing.
    bool done = false;
    OSSManager::Instance().LoadQRPicture(
        png.string(), [&](OSSResult, const std::string&) { done = true; }, nullptr);
    ASSERT_TRUE(WaitFor(done));
    EXPECT_EQ(errors, std::vector<std::string>{"_info_noqr_title|_info_noqr"});
    EXPECT_TRUE(store.Requests().empty());
}


TEST_F(ShareTest, MissingCorruptAndUnsafeSharesAreRefused) {
    // Missing.
    OSSManager::Instance().LoadQRCode("0f8fad5b-d9cb-469f-a165-70867728950e.zip", nullptr, nullptr);
    ASSERT_TRUE(StepUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<std::string>{"_info_obj_not_exist|"});

    // A body that does not match its ETag.
    const fs::path folder = MakeProject("Corrupt");
    Publish(store, folder, std::chrono::hours(24 * 10));
    store.CorruptOnGet(true);
    LogCapture log;
    bool done = false;
    OSSResult result = OSSResult::Succeed;
    OSSManager::Instance().LoadQRCode(
        KeyOf(folder),
        [&](OSSResult r, const std::string&) {
            result = r;
            done = true;
        },
        nullptr);
    ASSERT_TRUE(WaitFor(done));
    EXPECT_EQ(result, OSSResult::Failed);
    EXPECT_TRUE(log.Contains("Get object failed. the download does not match its ETag"));
    store.CorruptOnGet(false);

    // An archive with an entry that would leave the unpack folder.
    const std::string evilKey = "1f8fad5b-d9cb-469f-a165-70867728950e.zip";
    const fs::path evilDir = ScratchFile("evil/src/x").parent_path();
    std::ofstream(evilDir / "a.qv") << "{}";
    const fs::path evilZip = ScratchFile("evil/evil.zip");
    {
        // A zip written by hand so that one entry is named "../escape.txt".
        ASSERT_TRUE(Project::ProjectArchive::Pack(evilDir.string(), evilZip.string()));
        std::string bytes = ReadAll(evilZip);
        // Rename "a.qv" to "../a" in both headers (same length, so the archive stays valid).
        for (size_t at = bytes.find("a.qv"); at != std::string::npos; at = bytes.find("a.qv", at + 4))
            bytes.replace(at, 4, "../a");
        store.Put("proj-test", evilKey, bytes,
                  {{"expires", TestObjectStore::HttpDate(Clock::now() + std::chrono::hours(24 * 9))}});
    }
    errors.clear();
    done = false;
    std::string newFolder = "unset";
    OSSManager::Instance().LoadQRCode(
        evilKey,
        [&](OSSResult, const std::string& f) {
            newFolder = f;
            done = true;
        },
        nullptr);
    ASSERT_TRUE(WaitFor(done));
    EXPECT_EQ(newFolder, "");
    EXPECT_EQ(errors, std::vector<std::string>{"_info_load_file_failed_title|_info_load_file_failed_info"});
    EXPECT_FALSE(fs::exists(fs::path(Engine::Platform::TemporaryCachePath()) / "a"));
}

// A store that stops sending half-way through a shared project, or keeps sending a byte or two a
// second (past the stall guard): the download gives up within the time its size allows, says it
// failed, and leaves no part of the file behind, so the loading screen over it can go.
TEST_F(ShareTest, AShareDownloadThatStallsOrTricklesEndsInTime) {
    struct Case {
        const char* name;
        void (TestObjectStore::*mode)(bool);
        long stallSeconds;
        std::string logged;
    } cases[] = {
        {"stalls", &TestObjectStore::StallOnGet, 1, "Get object failed. the server sent nothing for 1 seconds"},
        // A few kilobytes at 10 bytes a second would take minutes. The stall guard is wider here so
        // that a busy machine, which can hold the store's thread for a second, never reads the
        // trickle as silence.
        {"trickles", &TestObjectStore::TrickleOnGet, 3, "Get object failed. the transfer took longer than 6 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quorvel::Account::SetStallLimitSeconds(c.stallSeconds);
        const fs::path folder = MakeProject(c.name);
        if (c.mode == &TestObjectStore::StallOnGet) {
            // A share large enough that only the silence can end its download: 256 KiB of noise
            // give it 16 s at the slowest rate, so a reply that arrives late on a busy machine
            // still ends as a stall, not as a slow transfer.
            std::ofstream noise(folder / Quorvel::Env::LocalMediaFolderName / "noise.bin", std::ios::binary);
            std::uint32_t x = 2463534242u;
            for (int i = 0; i < (256 << 10) / 4; ++i) {
                x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                noise.write(reinterpret_cast<const char*>(&x), sizeof x);
            }
        }
        Publish(store, folder, std::chrono::hours(24 * 10));
        (store.*c.mode)(true);
        LogCapture log;
        // The transport notices the silence a few seconds after the limit.
        const Loaded loaded = LoadKey(KeyOf(folder), std::chrono::seconds(30));
        (store.*c.mode)(false);
        ASSERT_TRUE(loaded.ended);
        EXPECT_EQ(loaded.result, OSSResult::Failed);
        EXPECT_TRUE(log.Contains(c.logged)) << ::testing::PrintToString(log.Errors());
        const fs::path temp = fs::path(Engine::Platform::TemporaryCachePath()) / KeyOf(folder);
        EXPECT_FALSE(fs::exists(temp));
        EXPECT_FALSE(fs::exists(temp.string() + ".part"));
        EXPECT_EQ(refreshes, 0);
    }
    Quorvel::Account::SetStallLimitSeconds(1);
    EXPECT_EQ(Quorvel::Account::TransferLimitSeconds(100u << 20), 2 + 6400) << "100 MiB at 16 KiB a second";
    Quorvel::Account::SetStallLimitSeconds(0);
}
TEST_F(ShareTest, WithoutStoreSettingsTheEntriesSaySoAtOnce) {
    // The reason in words, naming no setting.
    if (!Quorvel::StringTable::Instance()) static Quorvel::StringTable table(Quorvel::ELanguage::English);
    OSSManager::SetEndPoint("");
    const std::string noAddress = OSSManager::ConfigurationProblem();
    EXPECT_EQ(noAddress, Quorvel::Extension::LocString("_info_unset_OSSEndPoint"));
    EXPECT_EQ(noAddress.find("OSSEndPoint"), std::string::npos);
    OSSManager::Instance().LoadQRCode("0f8fad5b-d9cb-469f-a165-70867728950e.zip", nullptr, nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("|" + noAddress), std::string::npos) << errors[0];
    OSSManager::SetEndPoint(store.EndPoint());
    PlayerConfig::SetAccessKeyId("");
    EXPECT_EQ(OSSManager::ConfigurationProblem(), Quorvel::Extension::LocString("_info_unset_AccessKeyId"));
    EXPECT_EQ(OSSManager::ConfigurationProblem().find("AccessKeyId"), std::string::npos);
    // Only https leaves the machine.
    OSSManager::SetEndPoint("http://store.example.com");
    PlayerConfig::SetAccessKeyId(StringCipher::Encrypt(TestObjectStore::KeyId, PlayerConfig::CipherPassPhrase()));
    Clock::time_point when;
    EXPECT_FALSE(OSSManager::Instance().CheckExpiration("0f8fad5b-d9cb-469f-a165-70867728950e.zip", when));
}

TEST(ShareDaysTest, DaysLeftTruncateTowardZero) {
    const auto now = Clock::now();
    using std::chrono::hours;
    EXPECT_EQ(OSSManager::DaysLeft(now + hours(47), now), 1);
    EXPECT_EQ(OSSManager::DaysLeft(now + hours(49), now), 2);
    EXPECT_EQ(OSSManager::DaysLeft(now - hours(12), now), 0);
    EXPECT_EQ(OSSManager::DaysLeft(now - hours(72), now), -3);
    // A day or less left is refused, and so is every share already past its expiry.
    for (const auto& [days, refused] : std::vector<std::pair<long long, bool>>{
             {30, false}, {2, false}, {1, true}, {0, true}, {-1, true}, {-20000, true}})
        EXPECT_EQ(OSSManager::RefusedForExpiry(days), refused) << days;
}

} // namespace
} // namespace QvTest
