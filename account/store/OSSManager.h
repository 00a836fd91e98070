#pragma once
// Shared projects in the object store: the upload of a project archive under "<GUID>.zip" with
// its metadata and a 30-day expiry, the expiry check, and the download of a shared key into a
// new project. One transfer at a time; each runs on its own worker thread and reports on the
// main thread. The store's address, region, key pair and bucket are settings; none ships.
#include "account/store/StoreClient.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Quorvel::Account {

enum class OSSResult : int { CheckFailed = 0, Canceled = 1, Failed = 2, Succeed = 3 };

class OSSManager {
public:
    // App.OSS.
    static OSSManager& Instance();

    static constexpr int ExpiryDays = 30;
    static constexpr const char* DownloadedKeyPrefix = "SharedDownloaded_";
    static constexpr const char* ExtractFolder = "temp_extracted_project";

    // The store's address ("OSSEndPoint") and signing region ("OSSRegion", default us-east-1).
    static std::string EndPoint();
    static void SetEndPoint(const std::string& url);
    static std::string Region();
    static void SetRegion(const std::string& region);
    // The current settings as client credentials.
    static StoreCredentials Credentials();
    // What is missing for a transfer, in words ("" when nothing is).
    static std::string ConfigurationProblem();
    // The size limit of an upload in bytes ("max_pj_upload_size" megabytes).
    static std::uint64_t MaxUploadBytes();

    // A QR text is a key only as "<GUID>.zip" (36 characters of hex digits and hyphens).
    static bool IsShareKey(const std::string& text);
    // The persisted marker of a key opened on this device.
    static std::string DownloadedMarker(const std::string& objName);

    void UploadProject(const std::string& zipFilePath, const std::string& objName,
                       std::function<void(OSSResult)> resultCB, std::function<void(float)> progressCB);
    // Checks the key and downloads it into a new project: what needs no store is checked at once,
    // the store's existence and expiry with the download on a worker. A refusal is shown with the
    // overlay's error dialog and ends in `cb` with CheckFailed; otherwise `cb` gets Succeed with
    // the new project folder ("" when the archive did not import), or Failed.
    void LoadQRCode(const std::string& objName, std::function<void(OSSResult, const std::string&)> cb,
                    std::function<void(float)> progressCB);
    // The home screen's entry: reads the QR code in a picture (on a worker) and loads its key as
    // above; once the project is in the library the key is marked as opened on this device.
    void LoadQRPicture(const std::string& picturePath, std::function<void(OSSResult, const std::string&)> cb,
                       std::function<void(float)> progressCB);
    // True when the object exists; `expiration` is then its expiry, otherwise now.
    bool CheckExpiration(const std::string& objName, std::chrono::system_clock::time_point& expiration);
    // Whole days left before `expiration`, truncated toward zero.
    static long long DaysLeft(std::chrono::system_clock::time_point expiration,
                              std::chrono::system_clock::time_point now);
    // A share with a day or less left is refused, and so is one already expired.
    static bool RefusedForExpiry(long long daysLeft);
    // Ends the running transfer; it reports nothing afterwards.
    void CancelThread();
    bool Busy() const;

    // For tests: the clock of the expiry rules.
    static void SetClock(std::function<std::chrono::system_clock::time_point()> clock);
    static std::chrono::system_clock::time_point Now();

private:
    struct Transfer {
        std::atomic<bool> cancel{false};
        std::atomic<bool> done{false};
    };
    static bool checkExpiration(const StoreCredentials& credentials, const std::string& bucket,
                                const std::string& objName, std::chrono::system_clock::time_point& expiration,
                                ObjectInfo* found);
    void finishDownload(const std::string& tempFile, const std::function<void(OSSResult, const std::string&)>& cb);
    std::shared_ptr<Transfer> current_;
};

} // namespace Quorvel::Account
