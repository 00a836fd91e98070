#pragma once
// The catalogue's transfers: the index and thumbnails from the tutorial bucket on one worker per
// opening, and a tutorial's project archive on one worker per download, each reporting on the
// main thread. Thumbnails are kept in the tutorial cache folder and downloaded once.
#include "account/tutorial/TutorialIndex.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Quorvel::UI {

class TutorialCatalogue {
public:
    static constexpr const char* IndexFile = "index.json";
    static constexpr const char* DownloadedPrefix = "Tut_Proj_";

    // Starts the index download: `onIndex` gets the parsed index (null on failure), then
    // `onThumb(i)` runs five frames after thumbnail i of GetAllThumbSubs() is on disk.
    void FetchIndex(std::function<void(std::shared_ptr<TutorialGroup>)> onIndex, std::function<void(int)> onThumb);
    // Downloads "Proj/<proj>" and imports it as a new project: `progress` (0..1), then `done` with
    // the new folder ("" when the archive did not import) or `failed` when the download failed.
    void DownloadProject(const std::string& proj, std::function<void(float)> progress,
                         std::function<void(const std::string& folder)> done, std::function<void()> failed);
    void Cancel();

private:
    struct Job {
        std::atomic<bool> cancel{false};
    };
    std::shared_ptr<Job> index_, project_;
};

} // namespace Quorvel::UI
