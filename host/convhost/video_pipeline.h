// A VideoFeed on a thread of its own, so that the picture chain works while
// the decoder decodes the next pictures. The writer is still called on the
// caller's thread, at points that depend only on the pictures pushed: the
// file comes out the same on every run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "video_feed.h"

namespace quellory::convhost {

class VideoPipeline {
public:
    // A packed frame, shared so that it reaches the writer, and is repeated,
    // without another copy.
    using Frame = std::shared_ptr<const std::vector<uint8_t>>;
    using Writer = std::function<void(const Frame&)>;

    // `depth` pictures may wait for the chain or be in it; the frames the
    // chain makes of picture n are written when picture n + depth is pushed.
    VideoPipeline(const PicturePlan& plan, Writer writer, int depth = 8);
    ~VideoPipeline();

    VideoPipeline(const VideoPipeline&) = delete;
    VideoPipeline& operator=(const VideoPipeline&) = delete;

    // As VideoFeed's; a failure of the chain is thrown by the next call.
    void Push(const AVFrame& picture, double seconds, double duration);
    void Flush();
    void Finish(int64_t totalFrames);

    double EndSeconds() const { return endSeconds_; }
    int64_t FramesWritten() const { return written_; }
    double frameRate() const { return frameRate_; }

private:
    struct Picture {
        FramePtr frame;  // empty: the end of the stream
        double seconds = 0, duration = 0;
    };
    struct Output {
        int64_t picture;  // the number of the picture that made it
        Frame frame;
    };

    void Work();
    // Waits until the chain has taken picture `last` and writes every
    // frame made so far by it and the pictures before it.
    void WriteThrough(int64_t last);
    void Hand(Picture picture);

    const int depth_;
    const double frameRate_;
    Writer writer_;

    // Shared with the worker, under mutex_.
    std::mutex mutex_;
    std::condition_variable work_;  // the worker waits for pictures or room for frames
    std::condition_variable done_;  // the caller waits for the worker
    bool workerWaiting_ = false;
    bool callerWaiting_ = false;
    std::deque<Picture> pictures_;
    std::deque<Output> outputs_;
    int64_t taken_ = -1;  // the last picture the chain is done with
    bool stop_ = false;
    std::exception_ptr failure_;

    // The caller's side.
    int64_t pushed_ = 0;
    int64_t written_ = 0;
    double endSeconds_ = 0;
    bool flushed_ = false;
    Frame last_;

    VideoFeed feed_;  // used by the worker only, once it runs
    std::thread worker_;
};

}  // namespace quellory::convhost
