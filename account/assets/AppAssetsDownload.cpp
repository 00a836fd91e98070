/*
 * Downloads a model bundle to a temporary file, unpacks it into part files beside the installed
 * models and renames those into place once the digests match. Start gathers the key, settings and
 * credentials on the caller's thread, then a detached worker runs the transfer and calls Install.
 * Worker and object share a Job, whose cancel flag ends the work and silences the callbacks.
 * Cancel sets that flag and lets go of the job without waiting for the worker.
 */
#include "account/assets/AppAssetsDownload.h"

#include "account/MainThread.h"
#include "account/crypto/Digest.h"
#include "account/store/OSSManager.h"
#include "core/Env.h"
#include "core/Logger.h"
#include "engine/base/Text.h"
#include "engine/platform/Platform.h"
#include "vision/face/FacePipeline.h"
#include "vision/segment/SAM2.h"

#include <openssl/evp.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace Quorvel::Account {
namespace {

namespace fs = std::filesystem;

std::mutex gDigestMutex;
// Guarded by gDigestMutex, as a worker reads it through Digests. While it is empty the shipped
// table is used.
std::map<std::string, std::string> gTestDigests;

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }

// A file that cannot be opened gives an empty table, and Install then stops at the first model it
// looks up.
std::map<std::string, std::string> readDigestTable() {
    std::map<std::string, std::string> table;
    std::ifstream in(fs::path(Engine::Platform::StreamingAssetsPath()) / AppAssetsDownload::DigestResource);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        std::string name, digest;
        // A SHA-256 is 64 hex digits; a line with any other length is skipped. Lower case matches
        // what Hex returns, so Install can compare the strings directly.
        if (ss >> name >> digest && digest.size() == 64) table[name] = Engine::LowerAscii(digest);
    }
    return table;
}

// Streams one zip entry into `out`, hashing it, and stops past `maxBytes` (a zip may claim one
// size and hold another); the entry's SHA-256 as hex, or "" with the reason in `why`.
std::string extractHashed(zip_t* z, zip_int64_t index, const fs::path& out, std::uint64_t maxBytes,
                          const std::atomic<bool>* cancel, std::string& why) {
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0);
    if (!f) {
        why = "cannot unpack";
        return "";
    }
    // Truncating replaces a part file left by an earlier run.
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    char buf[64 * 1024];
    zip_int64_t n = 0;
    std::uint64_t written = 0;
    bool ok = static_cast<bool>(o);
    while (ok && (n = zip_fread(f, buf, sizeof buf)) > 0) {
        written += static_cast<std::uint64_t>(n);
        // Tested before the write, so the file on disk stays within maxBytes. With a limit of
        // 100000, a first block of 65536 bytes passes and a second full one, making 131072, is
        // refused.
        if (written > maxBytes) {
            why = "holds more than the " + std::to_string(maxBytes) + " bytes it may";
            ok = false;
            break;
        }
        if (cancel && cancel->load()) {
            why = "cancelled";
            ok = false;
            break;
        }
        EVP_DigestUpdate(ctx, buf, static_cast<size_t>(n));
        o.write(buf, n);
        ok = static_cast<bool>(o);
    }
    zip_fclose(f);
    // Closing flushes the last bytes, so a full disk may show only here; the test of `o` below
    // catches it.
    o.close();
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx, md, &len);
    EVP_MD_CTX_free(ctx);
    // A negative n is a read error, while 0 is the normal end of the entry. The part file stays
    // behind for the caller to remove.
    if (!ok || n < 0 || !o) {
        if (why.empty()) why = "cannot unpack";
        return "";
    }
    return Hex(std::string(reinterpret_cast<char*>(md), len));
}

} // namespace

// File names are cut from the paths the inference code itself gives, so the installed files carry
// the names it uses.
AppAssetsDownload::ModelSet AppAssetsDownload::SetOf(const std::string& name) {
    ModelSet set;
    if (name == "_sam2") {
        set.objectBase = "ai_sam2";
        set.folder = Data::SAM2::FolderName;
        for (const char* model : Data::SAM2::ModelNames) set.files.push_back(fileName(Data::SAM2::ModelPath(model)));
    } else {
        using Data::FacePipeline;
        set.objectBase = "ai_facediy";
        set.folder = FacePipeline::FolderName;
        set.files = {fileName(FacePipeline::face_detector_model_path()),
                     fileName(FacePipeline::face_landmark_model_path()),
                     fileName(FacePipeline::eye_landmark_model_path())};
    }
    return set;
}

// On Windows "_sam2" gives "ai_sam2_win64". Start treats an empty key as a failure and downloads
// nothing.
std::string AppAssetsDownload::ObjectKey(const std::string& name) {
    const std::string base = SetOf(name).objectBase;
    switch (Env::Platform()) {
    case EPlatform::Android: return base + "_android";
    case EPlatform::Windows: return base + "_win64";
    case EPlatform::Mac: return base + "_mac";
    case EPlatform::Linux: return base + "_linux";
    case EPlatform::Iphone: return "";
    }
    return "";
}

// Returns a copy, so the caller can search it without the lock. The shipped file is read again on
// each call, outside the lock.
std::map<std::string, std::string> AppAssetsDownload::Digests() {
    {
        std::lock_guard lock(gDigestMutex);
        if (!gTestDigests.empty()) return gTestDigests;
    }
    return readDigestTable();
}

void AppAssetsDownload::SetDigestsForTests(std::map<std::string, std::string> digests) {
    std::lock_guard lock(gDigestMutex);
    gTestDigests = std::move(digests);
}

// Works in two passes: unpack and check each file under a part name, then rename them all. After
// the first pass a non-empty `error` is what marks failure, so the caller must hand it in empty.
bool AppAssetsDownload::Install(const std::string& name, const std::string& bundlePath, std::string& error,
                                const std::atomic<bool>* cancel) {
    const ModelSet set = SetOf(name);
    const auto digests = Digests();
    int code = 0;
    zip_t* z = zip_open(bundlePath.c_str(), ZIP_RDONLY, &code);
    if (!z) {
        error = "AssetBundle Null Error:" + bundlePath;
        return false;
    }
    // Part files go into the same folder as the final ones, which keeps each rename within one
    // directory.
    const fs::path folder = fs::path(Env::AppAssetsDir()) / set.folder;
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::vector<std::pair<fs::path, fs::path>> staged; // part file, final file
    // Also fits a half-finished rename pass: a part already moved no longer exists, and removing a
    // missing path is not an error.
    auto discard = [&] {
        for (const auto& [part, final] : staged) fs::remove(part, ec);
    };
    for (const std::string& file : set.files) {
        // Serves as digest key and, with a prefix, as entry path in the zip. Names come from the
        // set and not from the archive, so an entry cannot choose where it is written.
        const std::string id = set.folder + "/" + file;
        auto expected = digests.find(id);
        if (expected == digests.end()) {
            error = "no digest ships for " + id;
            break;
        }
        const zip_int64_t index = zip_name_locate(z, ("Assets/AppAssets/" + id).c_str(), 0);
        if (index < 0) {
            error = "the bundle has no " + id;
            break;
        }
        // Refused before a byte is written when the entry says it is larger than a model can be.
        zip_stat_t st;
        zip_stat_init(&st);
        // Without a valid size there would be no bound to give extractHashed below.
        if (zip_stat_index(z, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            error = "cannot read the size of " + id;
            break;
        }
        if (st.size > MaxModelBytes) {
            error = id + " is " + std::to_string(st.size) + " bytes, more than the " + std::to_string(MaxModelBytes) +
                    " a model may be";
            break;
        }
        const fs::path part = folder / (file + ".part");
        // Listed before unpacking starts, so that discard also removes a file that was only partly
        // written.
        staged.emplace_back(part, folder / file);
        std::string why;
        const std::string actual = extractHashed(z, index, part, st.size, cancel, why);
        if (actual.empty()) {
            error = id + ": " + why;
            break;
        }
        if (actual != expected->second) {
            error = "digest mismatch for " + id;
            break;
        }
    }
    // Closes the archive without writing to it, on success and failure alike.
    zip_discard(z);
    if (!error.empty()) {
        discard();
        return false;
    }
    // Every file checked: only now do they replace what was installed.
    for (const auto& [part, final] : staged) {
        fs::rename(part, final, ec);
        if (ec) {
            error = "cannot install " + final.string();
            discard();
            return false;
        }
    }
    return true;
}

// Stays true until the finishing action has run on the main thread, not merely until the worker is
// through. After Cancel it is false at once, even if the worker is still winding down.
bool AppAssetsDownload::Running() const { return job_ && !job_->done.load(); }

// The worker holds its own reference to the job, so the flag outlives this reset.
void AppAssetsDownload::Cancel() {
    if (job_) job_->cancel.store(true);
    job_.reset();
}

void AppAssetsDownload::Start(const std::string& name, std::function<void(float)> progress,
                              std::function<void(bool, const std::string&)> done) {
    Cancel();
    auto job = std::make_shared<Job>();
    job_ = job;
    const std::string key = ObjectKey(name);
    const std::string problem = OSSManager::ConfigurationProblem();
    const StoreCredentials credentials = OSSManager::Credentials();
    const std::string temp = (fs::path(Engine::Platform::TemporaryCachePath()) / TempFileName).string();
    // Everything is captured by value, and Install and the constants are static, so the worker
    // keeps no pointer to this object, which may be destroyed meanwhile.
    std::thread([=] {
        auto finish = [=](bool ok, const std::string& message) {
            PostToMain([=] {
                // Stored before the callback, so Running is already false for this job when `done`
                // is called and a new Start can be made from there.
                job->done.store(true);
                if (!job->cancel.load() && done) done(ok, message);
            });
        };
        if (!problem.empty()) return finish(false, problem);
        if (key.empty()) return finish(false, "Get object failed. no model bundle for this platform");
        // The job goes along as keepAlive because queued progress actions still read its cancel
        // flag.
        auto onProgress = PercentProgress(&job->cancel, progress, job);
        ObjectInfo info;
        StoreError error;
        std::error_code ec;
        const bool ok = StoreClient(credentials)
                            .GetToFile(Bucket, key, temp, MaxBundleBytes, onProgress, &job->cancel, info, error);
        if (job->cancel.load()) {
            fs::remove(temp, ec);
            return;
        }
        if (!ok) {
            fs::remove(temp, ec);
            return finish(false, "Get object failed. " + error.Message);
        }
        // Unpacking and checking hundreds of megabytes runs here too, never on the main thread.
        std::string why;
        const bool installed = Install(name, temp, why, &job->cancel);
        fs::remove(temp, ec);
        // A cancel during or just after the install means no callback and no log line, whatever
        // Install returned.
        if (job->cancel.load()) return;
        if (!installed) PostToMain([name, why] { Logger::LogError("model set " + name + " not installed: " + why); });
        finish(installed, why);
    }).detach();
}

} // namespace Quorvel::Account
