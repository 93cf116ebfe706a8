#include "serial_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace quellory::convhost {
namespace {

TEST(SerialWorker, RunsJobsInTheOrderPosted) {
    std::vector<int> ran;
    SerialWorker worker(2);  // a short queue: Post has to wait
    for (int i = 0; i < 100; ++i) worker.Post([&ran, i] { ran.push_back(i); });
    worker.Wait();
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
}

TEST(SerialWorker, AFailureIsThrownByTheNextCallAndTheRestIsDropped) {
    std::atomic<int> after{0};
    SerialWorker worker;
    worker.Post([] { throw std::runtime_error("no space left on device"); });
    EXPECT_THROW(
        {
            // The failure comes back from a later Post or from Wait.
            for (int i = 0; i < 1000; ++i) worker.Post([&after] { ++after; });
            worker.Wait();
        },
        std::runtime_error);
    EXPECT_THROW(worker.Wait(), std::runtime_error);
    EXPECT_EQ(after.load(), 0);
}

}  // namespace
}  // namespace quellory::convhost
