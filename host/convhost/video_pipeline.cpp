#include "video_pipeline.h"

#include <algorithm>
#include <stdexcept>

namespace quellory::convhost {
namespace {

// Frames the chain may have made ahead of the writer before it waits: one
// still shown for a minute makes hundreds of frames.
constexpr std::size_t kMaxWaitingOutputs = 32;

}  // namespace

VideoPipeline::VideoPipeline(const PicturePlan& plan, Writer writer, int depth)
    : depth_(std::max(1, depth)), frameRate_(plan.frameRate), writer_(std::move(writer)),
      feed_(plan, [this](std::span<const uint8_t> packed) {
          // The one copy of the converter's frame, made outside the lock.
          Frame frame = std::make_shared<const std::vector<uint8_t>>(packed.begin(), packed.end());
          std::unique_lock lock(mutex_);
          if (!stop_ && outputs_.size() >= kMaxWaitingOutputs) {
              workerWaiting_ = true;
              work_.wait(lock, [this] { return stop_ || outputs_.size() < kMaxWaitingOutputs; });
              workerWaiting_ = false;
          }
          if (stop_) throw std::runtime_error("stopped");
          outputs_.push_back({taken_ + 1, std::move(frame)});
          if (callerWaiting_) done_.notify_one();
      }),
      worker_(&VideoPipeline::Work, this) {}

VideoPipeline::~VideoPipeline() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    worker_.join();
}

void VideoPipeline::Work() {
    for (;;) {
        Picture picture;
        {
            std::unique_lock lock(mutex_);
            if (!stop_ && pictures_.empty()) {
                workerWaiting_ = true;
                work_.wait(lock, [this] { return stop_ || !pictures_.empty(); });
                workerWaiting_ = false;
            }
            if (stop_) return;
            picture = std::move(pictures_.front());
            pictures_.pop_front();
        }
        try {
            if (picture.frame)
                feed_.Push(*picture.frame, picture.seconds, picture.duration);
            else
                feed_.Flush();
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!stop_) failure_ = std::current_exception();
            stop_ = true;
            done_.notify_all();
            return;
        }
        picture.frame.reset();  // the decoder's buffer goes back before the next is taken
        std::lock_guard lock(mutex_);
        ++taken_;
        // Waking a thread costs more than a small picture: only when it waits.
        if (callerWaiting_) done_.notify_one();
    }
}

void VideoPipeline::Hand(Picture picture) {
    {
        std::lock_guard lock(mutex_);
        if (failure_) std::rethrow_exception(failure_);
        pictures_.push_back(std::move(picture));
        if (workerWaiting_) work_.notify_one();
    }
    ++pushed_;
}

void VideoPipeline::WriteThrough(int64_t last) {
    for (;;) {
        std::vector<Frame> frames;
        bool done;
        {
            std::unique_lock lock(mutex_);
            auto ready = [&] {
                return failure_ || taken_ >= last || (!outputs_.empty() && outputs_.front().picture <= last);
            };
            if (!ready()) {
                callerWaiting_ = true;
                done_.wait(lock, ready);
                callerWaiting_ = false;
            }
            if (failure_) std::rethrow_exception(failure_);
            while (!outputs_.empty() && outputs_.front().picture <= last) {
                frames.push_back(std::move(outputs_.front().frame));
                outputs_.pop_front();
            }
            done = taken_ >= last && (outputs_.empty() || outputs_.front().picture > last);
            if (workerWaiting_) work_.notify_one();
        }
        // The writer (the plugin) runs outside the lock: the chain goes on.
        for (auto& frame : frames) {
            writer_(frame);
            ++written_;
            last_ = std::move(frame);
        }
        if (done) return;
    }
}

void VideoPipeline::Push(const AVFrame& picture, double seconds, double duration) {
    FramePtr frame = AllocFrame();
    if (av_frame_ref(frame.get(), &picture) < 0) throw std::bad_alloc();
    Hand({std::move(frame), seconds, duration});
    endSeconds_ = std::max(endSeconds_, seconds + duration);
    if (pushed_ > depth_) WriteThrough(pushed_ - 1 - depth_);
}

void VideoPipeline::Flush() {
    if (flushed_) return;
    flushed_ = true;
    Hand({});
    WriteThrough(pushed_ - 1);
}

void VideoPipeline::Finish(int64_t totalFrames) {
    Flush();
    while (last_ && written_ < totalFrames) {
        writer_(last_);
        ++written_;
    }
}

}  // namespace quellory::convhost
