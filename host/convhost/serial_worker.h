// Runs jobs one after another on a thread of its own, in the order they
// were posted, so that slow work (a plugin encoding and writing) overlaps
// with the caller's. A job's failure is thrown by the next Post or Wait,
// and the jobs after it are dropped.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace quellory::convhost {

class SerialWorker {
public:
    // At most `capacity` jobs wait; Post blocks while that many do.
    explicit SerialWorker(std::size_t capacity = 16);
    // Drops the jobs still waiting and ends after the one that runs.
    ~SerialWorker();

    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void Post(std::function<void()> job);
    // Returns once every job posted has run.
    void Wait();

private:
    void Run();
    void ThrowIfFailed();  // with mutex_ held

    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable work_;  // the thread waits for jobs
    std::condition_variable room_;  // Post and Wait wait for the thread
    std::deque<std::function<void()>> jobs_;
    bool workerWaiting_ = false;
    int callerWaiting_ = 0;
    bool busy_ = false;
    bool stop_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace quellory::convhost
