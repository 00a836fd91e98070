/*
 * Moves shared project archives to and from the object store: an upload puts a zip file under a
 * key, and a download starts from a key, or from a picture holding its QR code, and ends with the
 * archive imported. Each start that goes ahead calls CancelThread and puts a fresh Transfer in
 * current_, whose two flags are shared by the starting code, the worker and the callbacks posted
 * to the main thread. Store settings are read before the worker begins and travel into it as
 * copies. current_ has no lock, so the starts, CancelThread and Busy belong on the main thread.
 */
#include "account/store/OSSManager.h"

#include "account/SettingMissing.h"
#include "account/AccountHooks.h"
#include "account/MainThread.h"
#include "account/crypto/Digest.h"
#include "account/store/ShareQR.h"
#include "core/Logger.h"
#include "core/PlayerConfig.h"
#include "core/remote/RemoteSettingsSteps.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "project/FileManager.h"
#include "project/ProjectArchive.h"

#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>

namespace Quorvel::Account {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// Needed because the download worker calls Now() too, possibly while SetClock replaces the
// function.
std::mutex gClockMutex;
std::function<Clock::time_point()> gClock;

// 64 bits wide, so multiplying a megabyte count by it is not done in int.
constexpr std::uint64_t kMiB = 1024ull * 1024ull;

long long unixOf(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// Without a ShowError hook the message is dropped; callers still run their own callback.
void showError(const std::string& title, const std::string& text) {
    if (auto& show = AccountHooks::Get().ShowError) show(title, text, "_ok");
}

} // namespace

// The detached workers that capture this rely on the instance lasting until the program's static
// objects are destroyed.
OSSManager& OSSManager::Instance() {
    static OSSManager manager;
    return manager;
}

std::string OSSManager::EndPoint() { return Engine::Prefs::GetString("OSSEndPoint", ""); }
void OSSManager::SetEndPoint(const std::string& url) { Engine::Prefs::SetString("OSSEndPoint", url); }
std::string OSSManager::Region() { return Engine::Prefs::GetString("OSSRegion", "us-east-1"); }
void OSSManager::SetRegion(const std::string& region) { Engine::Prefs::SetString("OSSRegion", region); }

// Taken as one snapshot on the calling thread, so a setting changed during a transfer does not
// reach its worker.
StoreCredentials OSSManager::Credentials() {
    StoreCredentials c;
    c.EndPoint = EndPoint();
    c.Region = Region();
    c.AccessKeyId = PlayerConfig::AccessKeyId();
    c.AccessKeySecret = PlayerConfig::AccessKeySecret();
    return c;
}

// Reports the first gap found, in this order. The region is not checked because it has a default.
std::string OSSManager::ConfigurationProblem() {
    if (EndPoint().empty()) return SettingMissing("_info_unset_OSSEndPoint");
    if (PlayerConfig::AccessKeyId().empty() || PlayerConfig::AccessKeySecret().empty())
        return SettingMissing("_info_unset_AccessKeyId");
    if (PlayerConfig::ProjBucketName().empty()) return SettingMissing("_info_unset_ProjBucketName");
    return "";
}

std::uint64_t OSSManager::MaxUploadBytes() {
    const int mb = Engine::Prefs::GetInt(RemoteSettingsSteps::MaxUploadSizeKey, 100);
    // A zero or negative setting becomes 0 instead of wrapping to a huge unsigned number; the
    // default of 100 gives 104,857,600 bytes.
    return static_cast<std::uint64_t>(mb > 0 ? mb : 0) * kMiB;
}

bool OSSManager::IsShareKey(const std::string& text) {
    // The length test must come first: it keeps compare(36, ...) and the indexing below in range
    // (36 characters plus the 4 of ".zip").
    if (text.size() != 40 || text.compare(36, 4, ".zip") != 0) return false;
    for (int i = 0; i < 36; ++i) {
        const char c = text[i];
        // Hyphens split the key into groups of 8, 4, 4, 4 and 12 hex digits of either case. A
        // slash or dot in this part fails, so an accepted key cannot carry a path.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// LoadQRPicture sets this entry to 1 after a successful import, and LoadQRCode refuses a key that
// has it.
std::string OSSManager::DownloadedMarker(const std::string& objName) { return DownloadedKeyPrefix + objName; }

void OSSManager::SetClock(std::function<Clock::time_point()> clock) {
    std::lock_guard lock(gClockMutex);
    gClock = std::move(clock);
}

Clock::time_point OSSManager::Now() {
    std::lock_guard lock(gClockMutex);
    // The replaced clock runs with the mutex held, so it must not call Now() or SetClock() itself.
    return gClock ? gClock() : Clock::now();
}

long long OSSManager::DaysLeft(Clock::time_point expiration, Clock::time_point now) {
    const double seconds = std::chrono::duration<double>(expiration - now).count();
    // Half a day past the expiry gives 0, not -1, and 1.9 days left gives 1.
    return static_cast<long long>(std::trunc(seconds / 86400.0));
}

// done is set by the callback on the main thread, not when the worker finishes, so a transfer
// counts as busy until its result is handled. After CancelThread this is false at once, even if
// the old worker is still winding down.
bool OSSManager::Busy() const { return current_ && !current_->done.load(); }

// Does not wait for the worker. The worker and its callbacks hold their own shared_ptr, so the
// flag set here stays readable after the reset.
void OSSManager::CancelThread() {
    if (current_) current_->cancel.store(true);
    current_.reset();
}

void OSSManager::UploadProject(const std::string& zipFilePath, const std::string& objName,
                               std::function<void(OSSResult)> resultCB, std::function<void(float)> progressCB) {
    CancelThread();
    auto transfer = std::make_shared<Transfer>();
    current_ = transfer;
    const StoreCredentials credentials = Credentials();
    const std::string bucket = PlayerConfig::ProjBucketName();
    const long long expires = unixOf(Now()) + static_cast<long long>(ExpiryDays) * 86400;
    // Points at the flag but shares ownership of the whole Transfer, so the flag stays valid as
    // long as this pointer or a copy of it is held.
    auto cancel = std::shared_ptr<std::atomic<bool>>(transfer, &transfer->cancel);
    auto report = [transfer, resultCB](OSSResult r) {
        // The cancel flag is read again here because a cancel can arrive after the worker posted
        // its result and before the main thread runs it.
        PostToMain([transfer, resultCB, r] {
            transfer->done.store(true);
            if (!transfer->cancel.load() && resultCB) resultCB(r);
        });
    };
    // Captures by copy: the thread is detached and outlives this call, so references to the
    // parameters would dangle.
    std::thread([=] {
        // The file is read here, again in PutFile for its SHA-256, and once more as the body, so
        // it must not change until the upload ends.
        const auto md5 = FileMd5(zipFilePath);
        if (!md5) {
            const std::string message = "cannot read " + zipFilePath;
            PostToMain([message] { Logger::LogError("Failed with error info: " + message); });
            report(OSSResult::Failed);
            return;
        }
        // Expires is the share's deadline: checkExpiration reads it back before a download and
        // treats an object without it as long expired.
        const std::map<std::string, std::string> headers = {
            {"Content-Type", "text/html"},   {"Cache-Control", "No-Cache"},
            {"Content-MD5", Base64(*md5)},   {"Expires", StoreClient::HttpDate(expires)},
            {"x-amz-meta-mykey1", "myval1"}, {"x-amz-meta-mykey2", "myval2"},
        };
        StoreError error;
        const bool ok = StoreClient(credentials)
                            .PutFile(bucket, objName, zipFilePath, headers,
                                     PercentProgress(cancel.get(), progressCB, cancel), cancel.get(), error);
        // done stays false here, which does no harm because CancelThread has already taken this
        // Transfer out of current_.
        if (transfer->cancel.load()) return; // a stopped worker reports nothing
        if (ok) {
            report(OSSResult::Succeed);
            return;
        }
        std::string line;
        // The code and the two ids are logged only for an error answered by the store itself;
        // other failures have just a message.
        if (error.Service)
            line = "Failed with error code: " + error.Code + "; Error info: " + error.Message +
                   ". \nRequestID:" + error.RequestId + "\tHostID:" + error.HostId;
        else line = "EndPutObject Failed:" + error.Message;
        PostToMain([line] { Logger::LogError(line); });
        report(OSSResult::Failed);
    }).detach();
}

// Asks the store on the calling thread and blocks until it answers or the request gives up.
bool OSSManager::CheckExpiration(const std::string& objName, Clock::time_point& expiration) {
    expiration = Now();
    if (!ConfigurationProblem().empty()) return false;
    return checkExpiration(Credentials(), PlayerConfig::ProjBucketName(), objName, expiration, nullptr);
}

// False covers both a missing object and a failed request. A 404 is the normal answer for a
// missing share and is not logged. `found` may be null and is filled only on success.
bool OSSManager::checkExpiration(const StoreCredentials& credentials, const std::string& bucket,
                                 const std::string& objName, Clock::time_point& expiration, ObjectInfo* found) {
    expiration = Now();
    ObjectInfo info;
    StoreError error;
    if (!StoreClient(credentials).Head(bucket, objName, info, error)) {
        if (error.Status != 404) Logger::Log("share check failed: " + error.Message);
        return false;
    }
    const long long t = StoreClient::ParseHttpDate(info.Expires);
    // An object without a readable expiry is taken as long expired, and refused as expired ones are.
    expiration = t < 0 ? Clock::time_point{} : Clock::time_point(std::chrono::seconds(t));
    if (found) *found = info;
    return true;
}

// Works on truncated days: 47 hours left counts as 1 and is refused, 48 hours counts as 2 and
// passes.
bool OSSManager::RefusedForExpiry(long long daysLeft) { return daysLeft <= 1; }

void OSSManager::LoadQRCode(const std::string& objName, std::function<void(OSSResult, const std::string&)> cb,
                            std::function<void(float)> progressCB) {
    // What needs no store is refused at once; the store's answers come on the worker below.
    auto refuse = [&cb](const std::string& title, const std::string& text) {
        // Runs before LoadQRCode returns, which is why capturing cb by reference is enough here.
        showError(title, text);
        if (cb) cb(OSSResult::CheckFailed, "");
    };
    if (!IsShareKey(objName)) return refuse("_error", "_info_qr_not_a_share");
    if (Engine::Prefs::GetInt(DownloadedMarker(objName), 0) == 1)
        return refuse("_error", "_info_obj_already_downloaded");
    if (const std::string problem = ConfigurationProblem(); !problem.empty()) return refuse("_error", problem);
    // Comes after the local checks, so a refused key leaves a running transfer alone.
    CancelThread();
    auto transfer = std::make_shared<Transfer>();
    current_ = transfer;
    auto cancel = std::shared_ptr<std::atomic<bool>>(transfer, &transfer->cancel);
    // The key as a plain file name, so the file always lies in the temporary cache folder.
    const std::string tempFile =
        (fs::path(Engine::Platform::TemporaryCachePath()) / fs::path(objName).filename()).string();
    const StoreCredentials credentials = Credentials();
    const std::string bucket = PlayerConfig::ProjBucketName();
    // Never below 100 MiB, so a small upload limit on this device does not block larger shares: a
    // setting of 20 still allows 100 MiB, and 250 allows 250 MiB.
    const std::uint64_t cap = std::max<std::uint64_t>(MaxUploadBytes(), 100 * kMiB);
    std::thread([=, this] {
        // The store may be slow or silent: its checks run here, never on the main thread.
        Clock::time_point expiration;
        ObjectInfo head;
        const bool exists = checkExpiration(credentials, bucket, objName, expiration, &head);
        // The check above takes no cancel flag, so a stop during it takes effect only here.
        if (transfer->cancel.load()) return;
        // Absence is tested first: a failed check leaves the current time in expiration, which
        // would read as 0 days left and show the wrong message.
        const char* refusal = !exists                                         ? "_info_obj_not_exist"
                              : RefusedForExpiry(DaysLeft(expiration, Now())) ? "_info_obj_expires"
                                                                              : nullptr;
        if (refusal) {
            // Copying the refusal pointer into a later callback works because it points at a
            // string literal.
            PostToMain([=] {
                transfer->done.store(true);
                if (transfer->cancel.load()) return;
                showError(refusal, "");
                if (cb) cb(OSSResult::CheckFailed, "");
            });
            return;
        }
        // No more than the store said the object holds.
        const std::uint64_t limit = head.Size > 0 ? std::min(cap, head.Size) : cap;
        ObjectInfo info;
        StoreError error;
        const bool ok = StoreClient(credentials)
                            .GetToFile(bucket, objName, tempFile, limit,
                                       PercentProgress(cancel.get(), progressCB, cancel), cancel.get(), info, error);
        // The stop may come after the file was fully written, so it is removed whatever ok says;
        // the error_code form does not throw.
        if (transfer->cancel.load()) {
            std::error_code ec;
            fs::remove(tempFile, ec);
            return;
        }
        PostToMain([=, this] {
            // Set before the callback runs, so cb sees Busy() as false.
            transfer->done.store(true);
            if (transfer->cancel.load()) return;
            if (!ok) {
                Logger::LogError("Get object failed. " + error.Message);
                if (cb) cb(OSSResult::Failed, "");
                return;
            }
            finishDownload(tempFile, cb);
        });
    }).detach();
}

void OSSManager::LoadQRPicture(const std::string& picturePath, std::function<void(OSSResult, const std::string&)> cb,
                               std::function<void(float)> progressCB) {
    // Decoding takes the transfer slot as well, so CancelThread can stop this step; LoadQRCode
    // later replaces it with a Transfer of its own.
    CancelThread();
    auto transfer = std::make_shared<Transfer>();
    current_ = transfer;
    // A photo takes a while to decode: on a worker, as the transfer after it.
    std::thread([=, this] {
        std::string why;
        const std::string text = ShareQR::DecodeFile(picturePath, &why);
        PostToMain([=, this] {
            transfer->done.store(true);
            if (transfer->cancel.load()) return;
            // The reason goes to the log only; the user gets one fixed message.
            if (text.empty()) {
                Logger::Log("no share read from " + picturePath + ": " + why);
                showError("_info_noqr_title", "_info_noqr");
                if (cb) cb(OSSResult::CheckFailed, "");
                return;
            }
            LoadQRCode(
                text,
                [text, cb](OSSResult r, const std::string& folder) {
                    // Succeed with an empty folder means the archive did not import, so the key
                    // stays unmarked and can be tried again.
                    if (r == OSSResult::Succeed && !folder.empty()) Engine::Prefs::SetInt(DownloadedMarker(text), 1);
                    if (cb) cb(r, folder);
                },
                progressCB);
        });
    }).detach();
}

// Runs on the main thread as the last step of a download. The temporary file goes whether or not
// the import worked.
void OSSManager::finishDownload(const std::string& tempFile,
                                const std::function<void(OSSResult, const std::string&)>& cb) {
    // Unpacked into a folder of its own (refused whole when an entry would leave it), then copied
    // into the library under a new GUID.
    const std::string result = Project::FileManager::Main().ImportArchive(tempFile);
    if (result.empty()) showError("_info_load_file_failed_title", "_info_load_file_failed_info");
    else if (auto& refresh = AccountHooks::Get().RefreshProjects) refresh();
    std::error_code ec;
    fs::remove(tempFile, ec);
    // Succeed here means the download succeeded; an empty folder is how the caller learns that the
    // import failed.
    if (cb) cb(OSSResult::Succeed, result);
}

} // namespace Quorvel::Account
