// One libavfilter chain: a buffer source, the filters of a description and
// a buffer sink. Frames go in at the source and come out converted.
#pragma once

#include <functional>
#include <string>

#include "ffmpeg_ptr.h"

extern "C" {
#include <libavfilter/avfilter.h>
}

namespace quellory::convhost {

struct FilterGraphDeleter {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};

class FilterGraph {
public:
    // `sourceArgs` are the options of the "buffer" (video) or "abuffer"
    // (audio) source; `filters` is a chain such as "fps=15,scale=320:240".
    // `threads` caps the threads a filter may slice its work over (0: one
    // per processor). Throws ConversionError with libavfilter's reason when
    // it cannot be built.
    FilterGraph(AVMediaType type, const std::string& sourceArgs, const std::string& filters, int threads = 0);

    // Hands a frame to the chain, which takes over its reference and
    // leaves `frame` empty.
    void Push(AVFrame* frame);
    // Ends the stream at `pts` (in the source's time base), where the last
    // frame ends.
    void Close(int64_t pts);
    // Calls `take` for every frame the chain has ready, each valid only for
    // the call.
    void Pull(const std::function<void(AVFrame&)>& take);

private:
    std::unique_ptr<AVFilterGraph, FilterGraphDeleter> graph_;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    FramePtr out_;
};

}  // namespace quellory::convhost
