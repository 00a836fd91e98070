#include "core/remote/CurlLibrary.h"

#include "engine/log/Log.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace Quorvel {
namespace {

// Every call, or false when one is missing.
bool Resolve(void* handle, CurlLibrary& lib) {
    bool ok = true;
    auto take = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
        if (!slot) {
            Engine::Log::Error(std::string("libcurl has no ") + name);
            ok = false;
        }
    };
    take(lib.easy_init, "curl_easy_init");
    take(lib.easy_setopt, "curl_easy_setopt");
    take(lib.easy_perform, "curl_easy_perform");
    take(lib.easy_getinfo, "curl_easy_getinfo");
    take(lib.easy_cleanup, "curl_easy_cleanup");
    take(lib.easy_strerror, "curl_easy_strerror");
    take(lib.slist_append, "curl_slist_append");
    take(lib.slist_free_all, "curl_slist_free_all");
    take(lib.url, "curl_url");
    take(lib.url_set, "curl_url_set");
    take(lib.url_get, "curl_url_get");
    take(lib.url_cleanup, "curl_url_cleanup");
    take(lib.free, "curl_free");
    return ok;
}

} // namespace

const CurlLibrary* CurlLibrary::Get() {
    static const CurlLibrary* lib = []() -> const CurlLibrary* {
        // The soname of every libcurl since 7.16, whose calls these headers describe.
        void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            Engine::Log::Error(std::string("cannot open libcurl.so.4: ") + dlerror());
            return nullptr;
        }
        using GlobalInit = decltype(&::curl_global_init);
        const auto init = reinterpret_cast<GlobalInit>(dlsym(handle, "curl_global_init"));
        static CurlLibrary calls{};
        // Kept open: a half-read library is not retried.
        if (!init || !Resolve(handle, calls) || init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            Engine::Log::Error("libcurl could not be set up");
            return nullptr;
        }
        return &calls;
    }();
    return lib;
}

} // namespace Quorvel
