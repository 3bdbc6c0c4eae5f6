#include "analysis/batch_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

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

// A container's CPU quota, as its control group's cpu.max (or the older quota and
// period files, joined) gives it, in whole cores rounded up.
TEST(BatchRunner, CoresOfAQuota)
{
    const struct {
        const char *text;
        unsigned cores;
    } cases[] = {
        {"max 100000\n", 0},
        {"200000 100000\n", 2},
        {"150000 100000", 2},
        {"50000 100000", 1},
        {"-1\n 100000\n", 0},
        {"400000\n 100000\n", 4},
        {"", 0},
        {"100000", 0},
        {"abc 100000", 0},
        {"100000 0", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(coresOfQuota(c.text), c.cores) << '"' << c.text << '"';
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
    EXPECT_THROW(static_cast<void>(runBatches(fourWorkers(), work, {})), std::bad_alloc);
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
    EXPECT_THROW(static_cast<void>(runBatches(fourWorkers(), work, {})), std::runtime_error);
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
    EXPECT_THROW(static_cast<void>(runBatches(plan, work, failing)), std::bad_alloc);
}

TEST(BatchRunner, AStopAnswerEndsTheRunWithoutStartingAnotherBatch)
{
    for (const unsigned threads : {1u, 4u}) {
        BatchPlan plan = fourWorkers();
        plan.threads = threads;
        std::atomic<int> batches{0};
        std::atomic<bool> stopAnswered{false};
        int reports = 0;
        // The helpers hold their first batch until the calling thread has
        // reported after its own first one, and answered Stop.
        const auto work = [&](unsigned worker, std::uint32_t, unsigned) {
            ++batches;
            if (worker != 0)
                waitFor(stopAnswered);
        };
        const DepthProgress stopAtOnce = [&](std::size_t done, std::size_t total) {
            ++reports;
            EXPECT_LT(done, total);
            stopAnswered = true;
            return ProgressAnswer::Stop;
        };
        EXPECT_EQ(runBatches(plan, work, stopAtOnce), BatchRunEnd::Stopped) << threads << " threads";
        EXPECT_EQ(reports, 1) << "no report after the stop, not even the final one";
        // One batch per worker: none is started after the stop.
        EXPECT_LE(batches, static_cast<int>(threads)) << threads << " threads";
    }
}

TEST(BatchRunner, AReportThatGoesOnFinishesWithDoneEqualToTotal)
{
    std::size_t last = 0;
    const DepthProgress goOn = [&](std::size_t done, std::size_t) { last = done; };
    EXPECT_EQ(runBatches(
                  fourWorkers(), [](unsigned, std::uint32_t, unsigned) {}, goOn),
              BatchRunEnd::Finished);
    EXPECT_EQ(last, 6400u);
}

#if defined(__linux__)
// A run without a thread count takes one thread per core it may run on: held to one
// core or two (as by taskset), it starts no more.
TEST(BatchRunner, ALargeRunTakesAThreadForEachCoreItMayRunOn)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed))
            cores.push_back(c);
    BatchPlan plan;
    plan.sourceCount = 6400;
    plan.batchSize = BatchPlan::WorkForThreads;
    for (const std::size_t held : {std::size_t{1}, std::size_t{2}}) {
        if (held > cores.size())
            continue;
        unsigned workers = 0;
        // A thread of its own, whose cores are held without holding the test's.
        std::thread([&] {
            cpu_set_t some;
            CPU_ZERO(&some);
            for (std::size_t i = 0; i < held; ++i)
                CPU_SET(cores[i], &some);
            if (sched_setaffinity(0, sizeof some, &some) == 0)
                workers = plan.workerCount();
        }).join();
        EXPECT_EQ(workers, held);
    }
}
#endif

} // namespace
} // namespace vesk
