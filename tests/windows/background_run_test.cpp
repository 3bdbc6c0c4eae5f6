#include "windows/background_run.h"

#include "analysis/depth_progress.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <new>
#include <thread>

namespace vesk {
namespace {

// Work that reports steps of total until told to stop; returns how far it got.
struct CountingWork {
    explicit CountingWork(std::size_t steps)
        : total(steps)
    {
    }
    std::size_t total = 0;
    std::size_t reached = 0;
    std::thread::id thread;
    void operator()(const DepthProgress &report)
    {
        thread = std::this_thread::get_id();
        for (reached = 1; reached <= total; ++reached)
            if (report(reached, total) == ProgressAnswer::Stop)
                return;
    }
};

TEST(BackgroundRunTest, WorkRunsOnAnotherThreadAndItsLastReportIsShown)
{
    QPushButton cancel;
    BackgroundRun run(&cancel);
    CountingWork work(1000);
    std::size_t shown = 0;
    bool cancelShown = false;
    EXPECT_TRUE(run.run([&](const DepthProgress &r) { work(r); },
                        [&](std::size_t done, std::size_t) {
                            shown = done;
                            cancelShown = cancelShown || cancel.isVisible();
                        }));
    EXPECT_NE(work.thread, std::this_thread::get_id());
    EXPECT_EQ(work.reached, 1001u) << "never stopped";
    EXPECT_EQ(shown, 1000u);
    EXPECT_TRUE(cancelShown);
    EXPECT_FALSE(cancel.isVisible()) << "hidden again after the run";
    EXPECT_FALSE(run.running());
}

TEST(BackgroundRunTest, CancelStopsTheWorkAndTheRunSaysSo)
{
    QPushButton cancel;
    BackgroundRun run(&cancel);
    // The work waits at its first report until the window has shown it.
    std::atomic<bool> seen{false};
    std::size_t reached = 0;
    const bool finished = run.run(
        [&](const DepthProgress &report) {
            for (reached = 1; reached <= 1000; ++reached) {
                if (report(reached, 1000) == ProgressAnswer::Stop)
                    return;
                while (!seen)
                    std::this_thread::yield();
            }
        },
        [&](std::size_t, std::size_t) {
            if (!seen) {
                QTest::mouseClick(&cancel, Qt::LeftButton);
                seen = true;
            }
        });
    EXPECT_FALSE(finished);
    EXPECT_LT(reached, 1000u) << "the work was told to stop";
}

TEST(BackgroundRunTest, AnExceptionOfEitherSideIsThrownToTheCaller)
{
    QPushButton cancel;
    BackgroundRun run(&cancel);
    EXPECT_THROW(run.run([](const DepthProgress &) { throw std::bad_alloc(); }, [](std::size_t, std::size_t) {}),
                 std::bad_alloc);
    EXPECT_FALSE(run.running());
    EXPECT_FALSE(cancel.isVisible());

    CountingWork endless(std::numeric_limits<std::size_t>::max());
    EXPECT_THROW(
        run.run([&](const DepthProgress &r) { endless(r); }, [](std::size_t, std::size_t) { throw std::bad_alloc(); }),
        std::bad_alloc);
    EXPECT_LT(endless.reached, endless.total) << "the work stopped when the window failed";

    // The next run goes on as usual.
    CountingWork work(10);
    EXPECT_TRUE(run.run([&](const DepthProgress &r) { work(r); }, [](std::size_t, std::size_t) {}));
}

} // namespace
} // namespace vesk
