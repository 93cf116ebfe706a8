#include "filter_graph.h"

#include "errors.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace quellory::convhost {
namespace {

void Check(int result, const std::string& what) {
    if (result < 0) throw ConversionError("cannot set up the filters '" + what + "': " + AvErrorText(result));
}

struct InOutDeleter {
    void operator()(AVFilterInOut* list) const { avfilter_inout_free(&list); }
};
using InOutPtr = std::unique_ptr<AVFilterInOut, InOutDeleter>;

}  // namespace

FilterGraph::FilterGraph(AVMediaType type, const std::string& sourceArgs, const std::string& filters, int threads)
    : graph_(avfilter_graph_alloc()), out_(AllocFrame()) {
    if (!graph_) throw std::bad_alloc();
    // Read when the first filter is made.
    graph_->nb_threads = threads;
    bool video = type == AVMEDIA_TYPE_VIDEO;
    Check(avfilter_graph_create_filter(&source_, avfilter_get_by_name(video ? "buffer" : "abuffer"), "in",
                                       sourceArgs.c_str(), nullptr, graph_.get()),
          sourceArgs);
    Check(avfilter_graph_create_filter(&sink_, avfilter_get_by_name(video ? "buffersink" : "abuffersink"), "out",
                                       nullptr, nullptr, graph_.get()),
          "sink");
    InOutPtr outputs(avfilter_inout_alloc()), inputs(avfilter_inout_alloc());
    if (!outputs || !inputs) throw std::bad_alloc();
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source_;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink_;
    AVFilterInOut* in = inputs.release();
    AVFilterInOut* out = outputs.release();
    int result = avfilter_graph_parse_ptr(graph_.get(), filters.c_str(), &in, &out, nullptr);
    avfilter_inout_free(&in);
    avfilter_inout_free(&out);
    Check(result, filters);
    Check(avfilter_graph_config(graph_.get(), nullptr), filters);
}

void FilterGraph::Push(AVFrame* frame) {
    int result = av_buffersrc_add_frame_flags(source_, frame, 0);
    if (result < 0) throw ConversionError("cannot filter the stream: " + AvErrorText(result));
}

void FilterGraph::Close(int64_t pts) {
    int result = av_buffersrc_close(source_, pts, 0);
    if (result < 0) throw ConversionError("cannot end the filtered stream: " + AvErrorText(result));
}

void FilterGraph::Pull(const std::function<void(AVFrame&)>& take) {
    for (;;) {
        int result = av_buffersink_get_frame(sink_, out_.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
        if (result < 0) throw ConversionError("cannot filter the stream: " + AvErrorText(result));
        try {
            take(*out_);
        } catch (...) {
            av_frame_unref(out_.get());
            throw;
        }
        av_frame_unref(out_.get());
    }
}

}  // namespace quellory::convhost
