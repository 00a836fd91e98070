#pragma once
// Copies media files into a project's "Medias" folder on a worker thread, so a long clip does not
// hold the frames: the caller polls it once per frame for its progress. Each copy is written under
// a temporary name and put in place only when whole; a name already taken gets a number (no file
// there is ever overwritten), and a file already there with the same name and the same bytes is
// used again instead of a second copy. A failure (a full disk above all) removes what this run
// copied, so nothing half-copied stays behind.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Quorvel::Project {

class MediaCopy {
public:
    enum class EResult { Running, Done, NoRoom, Failed, Cancelled };

    // Starts copying each of `sources` into `medias` (made when missing). A source already inside
    // `medias` is its own copy.
    MediaCopy(std::vector<std::string> sources, std::filesystem::path medias);
    // Cancels a copy still running and waits for the worker.
    ~MediaCopy();
    MediaCopy(const MediaCopy&) = delete;
    MediaCopy& operator=(const MediaCopy&) = delete;

    EResult Result() const { return result_.load(); }
    bool Finished() const { return Result() != EResult::Running; }
    // Bytes copied of all bytes to copy, 0..1.
    float Progress() const;
    // The file being copied (1-based) and how many there are.
    int Current() const { return current_.load(); }
    int Count() const { return static_cast<int>(sources_.size()); }
    // Waits for the worker to end; the result.
    EResult Wait();
    void Cancel() { cancel_ = true; }

    // Once Done: the copy of each source, in the order given.
    const std::vector<std::string>& Copies() const { return copies_; }
    // Once it failed: the file it failed on and the system's words for why.
    const std::string& FailedFile() const { return failedFile_; }
    const std::string& Error() const { return error_; }

    // The free bytes of the disk holding a folder (tests stand in a small disk).
    using SpaceProbe = std::function<std::uintmax_t(const std::filesystem::path& folder)>;
    static void SetSpaceProbe(SpaceProbe probe);

private:
    void run();
    EResult copyOne(const std::filesystem::path& from, std::string& copy);
    void fail(EResult result, const std::string& file, const std::string& error);

    std::vector<std::string> sources_;
    std::filesystem::path medias_;
    std::vector<std::string> copies_;
    std::vector<std::filesystem::path> made_; // the files this run put in place
    std::string failedFile_, error_;
    std::atomic<std::uintmax_t> total_{0};
    std::atomic<std::uintmax_t> done_{0};
    std::atomic<int> current_{0};
    std::atomic<bool> cancel_{false};
    std::atomic<EResult> result_{EResult::Running};
    std::mutex waitMutex_;
    std::thread worker_;
};

} // namespace Quorvel::Project
