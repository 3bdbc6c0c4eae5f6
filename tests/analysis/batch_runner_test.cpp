#include "analysis/batch_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

namespace vesk {
namespace {

// Four workers over 100 batches of 64 sources.
BatchPlan fourWorkers()
{
    BatchPlan plan;
    plan.sourceCount = 6400;
    plan.sourcesPerBatch = 64;
    plan.threads = 4;
    return plan;
}

// Waits (a few seconds at most) until flag is set.
void waitFor(const std::atomic<bool> &flag)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!flag.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(BatchRunner, MemoryRunningOutInAHelperThreadReachesTheCaller)
{
    std::atomic<bool> helperFailed{false};
    const auto work = [&](unsigned worker, std::uint32_t, unsigned) {
        if (worker != 0) {
            helperFailed = true;
            throw std::bad_alloc();
        }
        // The calling thread holds on until a helper has thrown.
        waitFor(helperFailed);
    };
    ASSERT_GT(fourWorkers().workerCount(), 1u);
    EXPECT_THROW(runBatches(fourWorkers(), work, {}), std::bad_alloc);
    EXPECT_TRUE(helperFailed);
}

TEST(BatchRunner, AThrowOnTheCallingThreadJoinsTheHelpersFirst)
{
    std::atomic<int> running{0};
    std::atomic<int> helperBatches{0};
    const auto work = [&](unsigned worker, std::uint32_t, unsigned) {
        ++running;
        if (worker == 0)
            throw std::runtime_error("first batch of the calling thread");
        ++helperBatches;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --running;
    };
    EXPECT_THROW(runBatches(fourWorkers(), work, {}), std::runtime_error);
    // Every helper has ended before the exception left runBatches: only the
    // calling thread's own batch is still counted as running.
    EXPECT_EQ(running, 1);
    EXPECT_LT(helperBatches, 99);
}

TEST(BatchRunner, AThrowFromTheProgressReportReachesTheCaller)
{
    BatchPlan plan = fourWorkers();
    plan.threads = 2;
    const auto work = [](unsigned, std::uint32_t, unsigned) {};
    const DepthProgress failing = [](std::size_t, std::size_t) { throw std::bad_alloc(); };
    EXPECT_THROW(runBatches(plan, work, failing), std::bad_alloc);
}

} // namespace
} // namespace vesk
