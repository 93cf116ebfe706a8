#include "serial_worker.h"

namespace quellory::convhost {

SerialWorker::SerialWorker(std::size_t capacity) : capacity_(capacity), thread_(&SerialWorker::Run, this) {}

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    work_.notify_all();
    thread_.join();
}

void SerialWorker::ThrowIfFailed() {
    if (failure_) std::rethrow_exception(failure_);
}

void SerialWorker::Post(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    if (!failure_ && jobs_.size() >= capacity_) {
        ++callerWaiting_;
        room_.wait(lock, [this] { return failure_ || jobs_.size() < capacity_; });
        --callerWaiting_;
    }
    ThrowIfFailed();
    jobs_.push_back(std::move(job));
    // Waking a thread costs more than a small job: only when it sleeps.
    if (workerWaiting_) work_.notify_one();
}

void SerialWorker::Wait() {
    std::unique_lock lock(mutex_);
    ++callerWaiting_;
    room_.wait(lock, [this] { return failure_ || (jobs_.empty() && !busy_); });
    --callerWaiting_;
    ThrowIfFailed();
}

void SerialWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!stop_ && jobs_.empty()) {
            workerWaiting_ = true;
            work_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            workerWaiting_ = false;
        }
        if (stop_) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        if (callerWaiting_) room_.notify_all();
        lock.unlock();
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        job = nullptr;
        lock.lock();
        busy_ = false;
        if (failure) {
            failure_ = failure;
            stop_ = true;
            jobs_.clear();
        }
        if (callerWaiting_) room_.notify_all();
        if (stop_) return;
    }
}

}  // namespace quellory::convhost
