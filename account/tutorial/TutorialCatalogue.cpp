/*
 * Runs the tutorial downloads on detached worker threads and hands the results back to the main
 * thread. The index goes to the cache folder first and is parsed from there, and its entries then
 * decide which thumbnails are fetched. A project archive goes to a temporary file, which the main
 * thread imports and deletes. Each run owns a Job whose cancel flag is shared by the worker, the
 * posted callbacks and the catalogue; a newer run of the same kind, or Cancel(), sets it and the
 * older run falls silent.
 */
#include "account/tutorial/TutorialCatalogue.h"

#include "account/AccountHooks.h"
#include "account/MainThread.h"
#include "account/store/OSSManager.h"
#include "core/Dispatcher.h"
#include "core/Env.h"
#include "core/Logger.h"
#include "core/PlayerConfig.h"
#include "engine/platform/Platform.h"
#include "project/FileManager.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace Quorvel::UI {
namespace {

namespace fs = std::filesystem;
using Account::StoreClient;

// Upper bounds handed to GetToFile. LoadTexture in TutorialIndex.cpp has its own 16 MiB limit for
// thumbnails, so change the two together: a larger file let in here would stay in the cache yet
// exceed the reading limit.
constexpr std::uint64_t kMaxIndexBytes = 4u << 20;
constexpr std::uint64_t kMaxThumbBytes = 16u << 20;
constexpr std::uint64_t kMaxProjectBytes = 2ull << 30;

// A file that can't be opened gives "", which Parse then refuses as not being JSON, so the caller
// needs no separate check.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

// The flags must be set before the pointers are dropped: the worker holds its own reference to the
// Job, and after the reset the catalogue can no longer reach it.
void TutorialCatalogue::Cancel() {
    if (index_) index_->cancel.store(true);
    if (project_) project_->cancel.store(true);
    index_.reset();
    project_.reset();
}

void TutorialCatalogue::FetchIndex(std::function<void(std::shared_ptr<TutorialGroup>)> onIndex,
                                   std::function<void(int)> onThumb) {
    if (index_) index_->cancel.store(true);
    auto job = std::make_shared<Job>();
    index_ = job;
    // Settings are read here on the calling thread and copied into the worker, which uses no
    // member of the catalogue itself.
    const auto credentials = Account::OSSManager::Credentials();
    const std::string bucket = PlayerConfig::TutBucketName();
    const fs::path cache = Env::TutorialCacheDir();
    std::thread([=] {
        StoreClient client(credentials);
        Account::ObjectInfo info;
        Account::StoreError error;
        std::error_code ec;
        fs::create_directories(cache, ec);
        // A configuration problem ends the attempt before any request is made; error.Message is
        // then still empty, and the log line below takes the configuration text instead.
        const bool ok = Account::OSSManager::ConfigurationProblem().empty() &&
                        client.GetToFile(bucket, IndexFile, (cache / IndexFile).string(), kMaxIndexBytes, nullptr,
                                         &job->cancel, info, error);
        if (job->cancel.load()) return;
        if (!ok) {
            const std::string why = error.Message.empty() ? Account::OSSManager::ConfigurationProblem() : error.Message;
            Account::PostToMain([=] {
                Logger::LogError("Get object failed. " + why);
                if (!job->cancel.load()) onIndex(nullptr);
            });
            return;
        }
        auto index = std::make_shared<TutorialGroup>();
        const bool parsed = index->Parse(readFile(cache / IndexFile));
        // The flag is tested again on the main thread, because Cancel() may run between the post
        // and this call.
        Account::PostToMain([=] {
            if (!job->cancel.load()) onIndex(parsed ? index : nullptr);
        });
        if (!parsed) return;
        // Thumbnail names come from the index: only plain file names are fetched or read.
        std::vector<std::string> thumbs;
        for (const TutorialDataSub* s : index->GetAllThumbSubs()) thumbs.push_back(s->Thumb);
        fs::create_directories(cache / "Thumb", ec);
        // i counts skipped and failed names too, so it keeps matching the position in
        // GetAllThumbSubs(): if entry 1 fails, entry 2 is still reported as 2.
        for (size_t i = 0; i < thumbs.size() && !job->cancel.load(); ++i) {
            const std::string& name = thumbs[i];
            if (!IsPlainFileName(name)) continue;
            const fs::path file = cache / "Thumb" / name;
            if (!fs::exists(file, ec) && !client.GetToFile(bucket, "Thumb/" + name, file.string(), kMaxThumbBytes,
                                                           nullptr, &job->cancel, info, error)) {
                const std::string line = "Get object failed. " + name + "," + error.Message;
                Account::PostToMain([line] { Logger::LogError(line); });
                continue;
            }
            const int at = static_cast<int>(i);
            // Two hops, the post and then the delayed queue, with the flag tested at both since a
            // cancel can fall in either gap. Without a main dispatcher the notice is dropped.
            Account::PostToMain([=] {
                if (Dispatcher* d = Dispatcher::Main(); d && !job->cancel.load())
                    d->Enqueue(
                        [=] {
                            if (!job->cancel.load()) onThumb(at);
                        },
                        5);
            });
        }
    }).detach();
}

void TutorialCatalogue::DownloadProject(const std::string& proj, std::function<void(float)> progress,
                                        std::function<void(const std::string&)> done, std::function<void()> failed) {
    if (project_) project_->cancel.store(true);
    auto job = std::make_shared<Job>();
    project_ = job;
    const auto credentials = Account::OSSManager::Credentials();
    const std::string bucket = PlayerConfig::TutBucketName();
    // filename() keeps the path inside the temporary folder even for a name such as "a/b.zip"; the
    // worker refuses that name before any transfer.
    const std::string temp = (fs::path(Engine::Platform::TemporaryCachePath()) / fs::path(proj).filename()).string();
    std::thread([=] {
        Account::ObjectInfo info;
        Account::StoreError error;
        bool ok = IsPlainFileName(proj);
        if (!ok) error.Message = "not a plain file name: " + proj;
        if (ok)
            ok = StoreClient(credentials)
                     .GetToFile(bucket, "Proj/" + proj, temp, kMaxProjectBytes,
                                Account::PercentProgress(&job->cancel, progress, job), &job->cancel, info, error);
        // A cancelled download calls neither `done` nor `failed`, so the caller must reset its own
        // display when it cancels.
        if (job->cancel.load()) return;
        Account::PostToMain([=] {
            if (job->cancel.load()) return;
            if (!ok) {
                Logger::LogError("Download Project Failed: " + error.Message);
                if (failed) failed();
                return;
            }
            // The import runs on the main thread and the archive is deleted whether or not it
            // succeeded. The project list is refreshed before `done`, and only when a folder came
            // back.
            const std::string folder = Project::FileManager::Main().ImportArchive(temp);
            std::error_code ec;
            fs::remove(temp, ec);
            if (!folder.empty())
                if (auto& refresh = Account::AccountHooks::Get().RefreshProjects) refresh();
            if (done) done(folder);
        });
    }).detach();
}

} // namespace Quorvel::UI
