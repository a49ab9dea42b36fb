// The helper threads that passes share their work with: each task index runs once, a run waits
// for its tasks, helpers are kept for the next run, and a run started while another is still
// going gets helpers of its own.

#include "picturebox/imaging/HelperThreads.h"

#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace orv::imaging {
namespace {

// Runs `count` tasks and returns the threads they ran on; every index must come exactly once,
// and every task must be over when the run ends.
std::set<std::thread::id> RunOnce(int32_t count) {
    std::vector<std::atomic<int32_t>> calls(static_cast<size_t>(count));
    std::mutex mutex;
    std::set<std::thread::id> threads;
    {
        // Every task waits until all have started: they run at the same time, each on a helper
        // of its own, and a run that ended before its tasks would be seen below.
        std::latch started(count);
        auto task = [&](int32_t i) {
            started.arrive_and_wait();
            const std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
            calls[static_cast<size_t>(i)].fetch_add(1);
        };
        const HelperRun run(count, task);
    }
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(calls[static_cast<size_t>(i)].load(), 1) << "task " << i;
    }
    EXPECT_EQ(threads.size(), static_cast<size_t>(count));
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    return threads;
}

TEST(HelperThreads, EachTaskRunsOnceOnItsOwnHelperAndHelpersAreKept) {
    const std::set<std::thread::id> first = RunOnce(3);
    EXPECT_EQ(RunOnce(3), first);
    RunOnce(0);
}

// The outer run's task waits for the inner run's task: if the inner run had to wait for the
// outer run's helper, this would never end.
TEST(HelperThreads, ARunStartedDuringAnotherGetsHelpersOfItsOwn) {
    std::latch innerRan(1);
    auto outerTask = [&](int32_t) { innerRan.wait(); };
    const HelperRun outer(1, outerTask);
    auto innerTask = [&](int32_t) { innerRan.count_down(); };
    const HelperRun inner(1, innerTask);
}

} // namespace
} // namespace orv::imaging
