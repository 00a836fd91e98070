/*
 * Drives a request from sending to its end, one poll per frame, and writes progress figures to the
 * log.
 */
#include "props/text/extrudo/WebRequestUtilities.h"

#include "engine/log/Log.h"

#include <string>

namespace Halvane::Common::Utilities {

// The arguments are taken by value because the coroutine still uses them after it has been
// suspended.
Engine::Routine WebRequestUtilities::SendRequest(std::shared_ptr<UrlRequest> request, Callback started,
                                                 Callback progress, Finished finished, bool disposeAfterFinishedEvent) {
    if (!request) co_return;
    request->SendWebRequest();
    if (started) started(*request);
    // A request that ended while being sent, such as a file read, leaves without a progress call.
    while (!request->IsDone()) {
        if (progress) progress(*request);
        co_await Engine::NextFrame();
    }
    const bool ok = request->GetResult() == UrlRequest::Result::Success;
    if (finished) finished(ok, *request);
    // Comes after the callback, which may still read the data.
    if (ok && disposeAfterFinishedEvent) request->Dispose();
}

void WebRequestUtilities::PrintDownloadProgress(const UrlRequest& request) {
    Engine::Log::Info("DownloadProgress: " + std::to_string(request.DownloadProgress()) +
                      " downloaded: " + std::to_string(request.DownloadedBytes()));
}

void WebRequestUtilities::PrintUploadProgress(const UrlRequest& request) {
    Engine::Log::Info("UploadProgress: " + std::to_string(request.UploadProgress()) +
                      " uploaded: " + std::to_string(request.UploadedBytes()));
}

} // namespace Halvane::Common::Utilities
