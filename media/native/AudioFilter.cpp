// qv_afilter_*: a libavfilter chain over an interleaved float stream, fed in packs of any length.
//
// Packs handed in need not end on a sample-frame boundary (an odd count in stereo). The stream is
// cut into whole sample frames for the graph and the remainder waits for the next pack; the output
// runs one sample frame behind the input, so every output position is already filtered when it
// is handed out and no value ever moves to the other channel.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "media/native/AvFilterLibrary.h"
#include "media/native/NativeCommon.h"
#include "media/native/QVNative.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace {

using Quorvel::Native::AvError;
using Quorvel::Native::AvFilterLibrary;
using Quorvel::Native::LogLine;

// Filters that would read files, load plug-ins or listen on the network: a chain is plain signal
// processing, whatever text reaches it.
bool Refused(const char* name) {
    static const char* const kRefused[] = {"amovie", "movie", "asendcmd", "sendcmd", "ladspa", "lv2", "azmq", "zmq"};
    for (const char* refused : kRefused)
        if (std::strcmp(name, refused) == 0) return true;
    return false;
}

// Skips one argument or name token the way libavfilter reads it: up to an unquoted, unescaped
// character of `stops`.
size_t SkipToken(const std::string& text, size_t at, const char* stops) {
    bool quoted = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\\' && at + 1 < text.size()) ++at;
        else if (c == '\'') quoted = !quoted;
        else if (!quoted && std::strchr(stops, c)) break;
    }
    return at;
}

size_t SkipLabels(const std::string& text, size_t at) {
    for (;;) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        if (at >= text.size() || text[at] != '[') return at;
        const size_t close = text.find(']', at);
        if (close == std::string::npos) return text.size();
        at = close + 1;
    }
}

// Checks every filter named in a chain before any of them is created: libavfilter initialises
// filters (and so opens their files) while it parses.
bool ChainAllowed(const AvFilterLibrary& av, const std::string& chain) {
    size_t at = 0;
    while (at < chain.size()) {
        at = SkipLabels(chain, at);
        const size_t nameEnd = SkipToken(chain, at, "=,;[@ \t\r\n");
        std::string name; // unquoted and unescaped, as the parser will read it
        for (size_t i = at; i < nameEnd; ++i) {
            if (chain[i] == '\\' && i + 1 < nameEnd) name += chain[++i];
            else if (chain[i] != '\'') name += chain[i];
        }
        at = SkipToken(chain, nameEnd, "=,;[");
        if (at < chain.size() && chain[at] == '=') at = SkipToken(chain, at + 1, "[],;");
        at = SkipLabels(chain, at);
        if (at < chain.size()) ++at; // the ',' or ';' after the filter
        if (name.empty()) continue;  // left for the parser to reject
        const AVFilter* filter = av.get_by_name(name.c_str());
        if (!filter) continue;
        const bool source = av.filter_pad_count(filter, 0) == 0 && !(filter->flags & AVFILTER_FLAG_DYNAMIC_INPUTS);
        const bool sink = av.filter_pad_count(filter, 1) == 0 && !(filter->flags & AVFILTER_FLAG_DYNAMIC_OUTPUTS);
        if (Refused(filter->name) || source || sink) {
            LogLine(AV_LOG_ERROR, "audio filter: \"%s\" may not be used in a chain", filter->name);
            return false;
        }
    }
    return true;
}

struct Graph {
    const AvFilterLibrary* av = nullptr;
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;

    Graph() = default;
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;
    Graph(Graph&& other) noexcept { *this = std::move(other); }
    Graph& operator=(Graph&& other) noexcept {
        std::swap(av, other.av);
        std::swap(graph, other.graph);
        std::swap(source, other.source);
        std::swap(sink, other.sink);
        return *this;
    }
    ~Graph() {
        if (av) av->graph_free(&graph);
    }

    bool Build(const std::string& chain, int rate, int channels) {
        av = AvFilterLibrary::Get();
        if (!av || !ChainAllowed(*av, chain)) return false;
        graph = av->graph_alloc();
        if (!graph) return false;
        graph->nb_threads = 1;
        AVChannelLayout layout{};
        av_channel_layout_default(&layout, channels);
        char layoutName[64] = {};
        av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
        av_channel_layout_uninit(&layout);
        char args[256];
        std::snprintf(args, sizeof args, "sample_rate=%d:sample_fmt=flt:channel_layout=%s:time_base=1/%d", rate,
                      layoutName, rate);
        int rc = av->graph_create_filter(&source, av->get_by_name("abuffer"), "qv_in", args, nullptr, graph);
        if (rc >= 0)
            rc = av->graph_create_filter(&sink, av->get_by_name("abuffersink"), "qv_out", nullptr, nullptr, graph);
        if (rc < 0) {
            LogLine(AV_LOG_ERROR, "audio filter: cannot create the graph ends: %s", AvError(rc).c_str());
            return false;
        }
        char tail[160];
        std::snprintf(tail, sizeof tail, ",aformat=sample_fmts=flt:sample_rates=%d:channel_layouts=%s", rate,
                      layoutName);
        const std::string text = (chain.empty() ? std::string("anull") : chain) + tail;

        AVFilterInOut* outputs = av->inout_alloc();
        AVFilterInOut* inputs = av->inout_alloc();
        if (!outputs || !inputs) {
            av->inout_free(&outputs);
            av->inout_free(&inputs);
            return false;
        }
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source;
        outputs->pad_idx = 0;
        outputs->next = nullptr;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        inputs->pad_idx = 0;
        inputs->next = nullptr;
        rc = av->graph_parse_ptr(graph, text.c_str(), &inputs, &outputs, nullptr);
        av->inout_free(&outputs);
        av->inout_free(&inputs);
        if (rc < 0) {
            LogLine(AV_LOG_ERROR, "audio filter: invalid chain \"%s\": %s", chain.c_str(), AvError(rc).c_str());
            return false;
        }
        rc = av->graph_config(graph, nullptr);
        if (rc < 0) {
            LogLine(AV_LOG_ERROR, "audio filter: chain \"%s\" does not fit %d Hz %s: %s", chain.c_str(), rate,
                    layoutName, AvError(rc).c_str());
            return false;
        }
        return true;
    }
};

} // namespace

struct qv_afilter {
    int rate = 0;
    int channels = 0;
    std::string chain;
    Graph graph;
    AVFrame* in = nullptr;
    AVFrame* out = nullptr;
    int64_t pts = 0;
    std::vector<float> carry; // values of an incomplete sample frame
    std::deque<float> ready;  // filtered values, the head being the next output position

    ~qv_afilter() {
        av_frame_free(&in);
        av_frame_free(&out);
    }

    bool Feed(const float* values, size_t frames) {
        av_frame_unref(in);
        in->format = AV_SAMPLE_FMT_FLT;
        in->sample_rate = rate;
        in->nb_samples = int(frames);
        av_channel_layout_default(&in->ch_layout, channels);
        if (av_frame_get_buffer(in, 0) < 0) return false;
        std::memcpy(in->data[0], values, frames * size_t(channels) * sizeof(float));
        in->pts = pts;
        pts += int64_t(frames);
        int rc = graph.av->buffersrc_add_frame(graph.source, in);
        if (rc < 0) {
            LogLine(AV_LOG_ERROR, "audio filter: the chain refused input: %s", AvError(rc).c_str());
            return false;
        }
        for (;;) {
            rc = graph.av->buffersink_get_frame(graph.sink, out);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) {
                LogLine(AV_LOG_ERROR, "audio filter: the chain failed: %s", AvError(rc).c_str());
                return false;
            }
            const auto* data = reinterpret_cast<const float*>(out->data[0]);
            ready.insert(ready.end(), data, data + size_t(out->nb_samples) * size_t(channels));
            av_frame_unref(out);
        }
    }
};

extern "C" qv_afilter* qv_afilter_create(const char* chain, int rate, int channels) {
    if (rate < 8000 || rate > 384000 || channels < 1 || channels > 2) {
        LogLine(AV_LOG_ERROR, "audio filter: unsupported stream %d Hz, %d channels", rate, channels);
        return nullptr;
    }
    auto* f = new qv_afilter;
    f->rate = rate;
    f->channels = channels;
    f->chain = chain ? chain : "";
    f->in = av_frame_alloc();
    f->out = av_frame_alloc();
    if (!f->in || !f->out || !f->graph.Build(f->chain, rate, channels)) {
        delete f;
        return nullptr;
    }
    f->ready.assign(size_t(channels), 0.0f);
    return f;
}

extern "C" int qv_afilter_set(qv_afilter* f, const char* chain) {
    if (!f) return 0;
    const std::string text = chain ? chain : "";
    if (text == f->chain) return 1;
    Graph next;
    if (!next.Build(text, f->rate, f->channels)) return 0;
    f->graph = std::move(next);
    f->chain = text;
    f->pts = 0;
    return 1;
}

extern "C" int qv_afilter_process(qv_afilter* f, const float* in, float* out, int count) {
    if (!f || count < 0 || (count > 0 && (!in || !out))) return -1;
    if (count == 0) return 0;
    const size_t ch = size_t(f->channels);
    f->carry.insert(f->carry.end(), in, in + count);
    const size_t frames = f->carry.size() / ch;
    bool ok = true;
    if (frames > 0) {
        ok = f->Feed(f->carry.data(), frames);
        f->carry.erase(f->carry.begin(), f->carry.begin() + std::ptrdiff_t(frames * ch));
    }
    if (!ok) {
        std::fill(out, out + count, 0.0f);
        return -1;
    }
    // A chain with its own latency has not produced enough yet: lead with silence, whole frames only.
    if (f->ready.size() < size_t(count)) {
        const size_t missing = size_t(count) - f->ready.size();
        f->ready.insert(f->ready.begin(), (missing + ch - 1) / ch * ch, 0.0f);
    }
    std::copy_n(f->ready.begin(), count, out);
    f->ready.erase(f->ready.begin(), f->ready.begin() + count);
    return count;
}

extern "C" void qv_afilter_free(qv_afilter* f) { delete f; }
