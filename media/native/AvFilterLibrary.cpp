#include "media/native/AvFilterLibrary.h"

#include "media/native/NativeCommon.h"

#include <dlfcn.h>

#include <type_traits>
#include <string>

extern "C" {
#include <libavfilter/version.h>
}

namespace Quorvel::Native {
namespace {

// Every call, or false when one is missing.
bool Resolve(void* handle, AvFilterLibrary& lib) {
    bool ok = true;
    auto take = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
        if (!slot) {
            LogLine(AV_LOG_ERROR, "audio filter: libavfilter has no %s", name);
            ok = false;
        }
    };
    take(lib.get_by_name, "avfilter_get_by_name");
    take(lib.filter_pad_count, "avfilter_filter_pad_count");
    take(lib.graph_alloc, "avfilter_graph_alloc");
    take(lib.graph_free, "avfilter_graph_free");
    take(lib.graph_create_filter, "avfilter_graph_create_filter");
    take(lib.graph_parse_ptr, "avfilter_graph_parse_ptr");
    take(lib.graph_config, "avfilter_graph_config");
    take(lib.inout_alloc, "avfilter_inout_alloc");
    take(lib.inout_free, "avfilter_inout_free");
    take(lib.buffersrc_add_frame, "av_buffersrc_add_frame");
    take(lib.buffersink_get_frame, "av_buffersink_get_frame");
    return ok;
}

} // namespace

const AvFilterLibrary* AvFilterLibrary::Get() {
    static const AvFilterLibrary* lib = []() -> const AvFilterLibrary* {
        // The major version of the headers: another one lays its structures out differently.
        const std::string name = "libavfilter.so." + std::to_string(LIBAVFILTER_VERSION_MAJOR);
        void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            LogLine(AV_LOG_ERROR, "audio filter: cannot open %s: %s", name.c_str(), dlerror());
            return nullptr;
        }
        static AvFilterLibrary calls{};
        if (!Resolve(handle, calls)) return nullptr; // kept open: a half-read library is not retried
        return &calls;
    }();
    return lib;
}

} // namespace Quorvel::Native
