#pragma once
// Runs one request as a routine on a host behaviour, with start, progress and end callbacks.
#include "engine/app/Routine.h"
#include "props/text/extrudo/UrlRequest.h"

#include <functional>
#include <memory>

namespace Halvane::Common::Utilities {

class WebRequestUtilities {
public:
    using Callback = std::function<void(UrlRequest&)>;
    using Finished = std::function<void(bool success, UrlRequest&)>;

    // Sends the request, calls `started`, then `progress` once per frame until it is done, then
    // `finished` with its success. A successful request is released afterwards when asked; a
    // failed one never is, so the caller can still read why.
    static Engine::Routine SendRequest(std::shared_ptr<UrlRequest> request, Callback started, Callback progress,
                                       Finished finished, bool disposeAfterFinishedEvent);

    static void PrintDownloadProgress(const UrlRequest& request);
    static void PrintUploadProgress(const UrlRequest& request);
};

} // namespace Halvane::Common::Utilities
