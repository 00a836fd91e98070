#include "core/remote/CurlLibrary.h"

#include "engine/log/Log.h"
#include "engine/platform/SharedLibrary.h"

namespace Quorvel {

const CurlLibrary* CurlLibrary::Get() {
    static const CurlLibrary* lib = []() -> const CurlLibrary* {
        // The soname of every libcurl since 7.16, whose calls these headers describe.
        static Engine::SharedLibrary so("libcurl.so.4");
        static CurlLibrary calls{};
        decltype(&::curl_global_init) globalInit = nullptr;
        so.Take(globalInit, "curl_global_init");
        so.Take(calls.easy_init, "curl_easy_init");
        so.Take(calls.easy_setopt, "curl_easy_setopt");
        so.Take(calls.easy_perform, "curl_easy_perform");
        so.Take(calls.easy_getinfo, "curl_easy_getinfo");
        so.Take(calls.easy_cleanup, "curl_easy_cleanup");
        so.Take(calls.easy_strerror, "curl_easy_strerror");
        so.Take(calls.slist_append, "curl_slist_append");
        so.Take(calls.slist_free_all, "curl_slist_free_all");
        so.Take(calls.url, "curl_url");
        so.Take(calls.url_set, "curl_url_set");
        so.Take(calls.url_get, "curl_url_get");
        so.Take(calls.url_cleanup, "curl_url_cleanup");
        so.Take(calls.free, "curl_free");
        // Once, before any request, on the thread of the first one (a half-read library is not
        // tried again).
        if (!so.Ok()) return nullptr;
        if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            Engine::Log::Error("libcurl could not be set up");
            return nullptr;
        }
        return &calls;
    }();
    return lib;
}

} // namespace Quorvel
