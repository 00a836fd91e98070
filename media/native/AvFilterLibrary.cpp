/*
 * Resolves libavfilter's functions by name at run time into one table of pointers, through which
 * callers reach the library instead of linking to it.
 */
#include "media/native/AvFilterLibrary.h"

#include "engine/platform/SharedLibrary.h"

#include <string>

extern "C" {
#include <libavfilter/version.h>
}

namespace Quorvel::Native {

const AvFilterLibrary* AvFilterLibrary::Get() {
    // The lambda runs on the first call only, and C++ makes other threads wait for it, so none
    // sees a half-filled table. The library object is static as well, to live as long as the
    // pointers taken from it.
    static const AvFilterLibrary* lib = []() -> const AvFilterLibrary* {
        // The major version of the headers: another one lays its structures out differently.
        static Engine::SharedLibrary so("libavfilter.so." + std::to_string(LIBAVFILTER_VERSION_MAJOR));
        static AvFilterLibrary calls{};
        so.Take(calls.get_by_name, "avfilter_get_by_name");
        so.Take(calls.filter_pad_count, "avfilter_filter_pad_count");
        so.Take(calls.graph_alloc, "avfilter_graph_alloc");
        so.Take(calls.graph_free, "avfilter_graph_free");
        so.Take(calls.graph_create_filter, "avfilter_graph_create_filter");
        so.Take(calls.graph_parse_ptr, "avfilter_graph_parse_ptr");
        so.Take(calls.graph_config, "avfilter_graph_config");
        so.Take(calls.inout_alloc, "avfilter_inout_alloc");
        so.Take(calls.inout_free, "avfilter_inout_free");
        so.Take(calls.buffersrc_add_frame, "av_buffersrc_add_frame");
        so.Take(calls.buffersink_get_frame, "av_buffersink_get_frame");
        return so.Ok() ? &calls : nullptr; // a half-read library is not tried again
    }();
    return lib;
}

} // namespace Quorvel::Native
