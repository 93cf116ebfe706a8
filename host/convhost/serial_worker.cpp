#include "serial_worker.h"

namespace quellory::convhost {

SerialWorker::SerialWorker(std::size_t capacity) : capacity_(capacity), thread_(&SerialWorker::Run, this) {}

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    changed_.notify_all();
    thread_.join();
}

void SerialWorker::ThrowIfFailed() {
    if (failure_) std::rethrow_exception(failure_);
}

void SerialWorker::Post(std::function<void()> job) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return failure_ || jobs_.size() < capacity_; });
        ThrowIfFailed();
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void SerialWorker::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return failure_ || (jobs_.empty() && !busy_); });
    ThrowIfFailed();
}

void SerialWorker::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
        }
        changed_.notify_all();
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        job = nullptr;
        std::lock_guard lock(mutex_);
        busy_ = false;
        if (failure) {
            failure_ = failure;
            stop_ = true;
            jobs_.clear();
        }
        changed_.notify_all();
        if (stop_) return;
    }
}

}  // namespace quellory::convhost
