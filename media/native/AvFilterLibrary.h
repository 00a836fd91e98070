#pragma once
// libavfilter, opened at the first audio filter rather than with the program: it brings two dozen
// libraries of its own (speech synthesis voices, Vulkan, subtitle rendering) that only a filter
// chain needs, and each of them lengthens every start.
#include <cstdint> // before FFmpeg's headers, which need its constant macros in C++

extern "C" {
#include <libavfilter/avfilter.h>
}

namespace Quorvel::Native {

struct AvFilterLibrary {
    decltype(&::avfilter_get_by_name) get_by_name;
    decltype(&::avfilter_filter_pad_count) filter_pad_count;
    decltype(&::avfilter_graph_alloc) graph_alloc;
    decltype(&::avfilter_graph_free) graph_free;
    decltype(&::avfilter_graph_create_filter) graph_create_filter;
    decltype(&::avfilter_graph_parse_ptr) graph_parse_ptr;
    decltype(&::avfilter_graph_config) graph_config;
    decltype(&::avfilter_inout_alloc) inout_alloc;
    decltype(&::avfilter_inout_free) inout_free;
    int (*buffersrc_add_frame)(AVFilterContext*, AVFrame*);
    int (*buffersink_get_frame)(AVFilterContext*, AVFrame*);

    // The library of the major version these headers describe, opened once (any thread); null,
    // logged once, when it is missing or lacks one of the calls.
    static const AvFilterLibrary* Get();
};

} // namespace Quorvel::Native
