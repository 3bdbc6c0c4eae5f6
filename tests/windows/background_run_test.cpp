#include "windows/background_run.h"

#include "analysis/depth_progress.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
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

// A library call that never comes back (GDAL in a loop on a broken file) is
// given up on Cancel: the run returns, the next run works, and the abandoned
// work, let go at last, ends on its own without reaching the run.
TEST(BackgroundRunTest, WorkThatDoesNotComeBackIsGivenUpOnCancel)
{
    QPushButton cancel;
    BackgroundRun run(&cancel);
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    auto answered = std::make_shared<std::atomic<int>>(-1);
    bool clicked = false;
    const bool finished = run.runAbandonable(
        [release, ended, answered](const DepthProgress &report) {
            report(1, 2);
            while (!*release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            *answered = static_cast<int>(report(2, 2));
            *ended = true;
        },
        [&](std::size_t, std::size_t) {
            if (!clicked) {
                clicked = true;
                QTest::mouseClick(&cancel, Qt::LeftButton);
            }
        });
    EXPECT_FALSE(finished);
    EXPECT_FALSE(run.running());
    EXPECT_FALSE(*ended) << "the run waited for the work";

    CountingWork work(10);
    EXPECT_TRUE(run.run([&](const DepthProgress &r) { work(r); }, [](std::size_t, std::size_t) {}));

    *release = true;
    while (!*ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(*answered, static_cast<int>(ProgressAnswer::Stop));
}

// Work that does come back when told to stop is not given up: run returns
// once it has, as run() does.
TEST(BackgroundRunTest, AbandonableWorkThatStopsIsWaitedFor)
{
    QPushButton cancel;
    BackgroundRun run(&cancel);
    auto reached = std::make_shared<std::size_t>(0);
    bool clicked = false;
    EXPECT_FALSE(run.runAbandonable(
        [reached](const DepthProgress &report) {
            for (*reached = 1; *reached <= 1'000'000'000; ++*reached)
                if (report(*reached, 1'000'000'000) == ProgressAnswer::Stop)
                    return;
        },
        [&](std::size_t, std::size_t) {
            if (!clicked) {
                clicked = true;
                QTest::mouseClick(&cancel, Qt::LeftButton);
            }
        }));
    EXPECT_LT(*reached, 1'000'000'000u);
    CountingWork work(10);
    EXPECT_TRUE(run.runAbandonable([&](const DepthProgress &r) { work(r); }, [](std::size_t, std::size_t) {}));
    EXPECT_EQ(work.reached, 11u);
}

} // namespace
} // namespace vesk
