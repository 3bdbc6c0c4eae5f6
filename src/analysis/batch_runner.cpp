#include "analysis/batch_runner.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vesk {

unsigned coresToRunOn()
{
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    return std::max(std::thread::hardware_concurrency(), 1u);
}

std::size_t BatchPlan::batchCount() const
{
    const std::size_t width = std::clamp(sourcesPerBatch, 1u, 64u);
    return (sourceCount + width - 1) / width;
}

unsigned BatchPlan::workerCount() const
{
    unsigned wanted = threads;
    if (wanted == 0)
        wanted = batchCount() * batchSize < WorkForThreads ? 1u : coresToRunOn();
    wanted = std::max(wanted, 1u);
    const std::size_t batches = std::max<std::size_t>(batchCount(), 1);
    return static_cast<unsigned>(std::min<std::size_t>(wanted, batches));
}

BatchRunEnd runBatches(const BatchPlan &plan,
                       const std::function<void(unsigned worker, std::uint32_t firstSource, unsigned count)> &work,
                       const DepthProgress &progress)
{
    const std::size_t width = std::clamp(plan.sourcesPerBatch, 1u, 64u);
    const std::size_t batches = plan.batchCount();
    const std::size_t total = plan.sourceCount;
    std::atomic<std::size_t> nextBatch{0};
    std::atomic<std::size_t> sourcesDone{0};
    // Set by the first failure or a report's Stop: no worker takes a further batch.
    std::atomic<bool> ending{false};
    bool stopped = false; // the calling thread's own: only it reports
    std::mutex failureLock;
    std::exception_ptr firstFailure;

    const auto workOn = [&](unsigned worker, bool reports) noexcept {
        try {
            std::size_t lastShare = 0;
            while (!ending.load(std::memory_order_relaxed)) {
                const std::size_t batch = nextBatch.fetch_add(1, std::memory_order_relaxed);
                if (batch >= batches)
                    return;
                const std::size_t first = batch * width;
                const std::size_t count = std::min(width, total - first);
                work(worker, static_cast<std::uint32_t>(first), static_cast<unsigned>(count));
                const std::size_t done = sourcesDone.fetch_add(count, std::memory_order_relaxed) + count;
                // At most about a hundred reports per run: a window repaints on each.
                const std::size_t share = done * 100 / total;
                if (reports && progress && share != lastShare && done < total) {
                    lastShare = share;
                    if (progress(done, total) == ProgressAnswer::Stop) {
                        stopped = true;
                        ending.store(true, std::memory_order_relaxed);
                    }
                }
            }
        } catch (...) {
            // An exception must not leave a thread (that ends the process): the
            // first one is kept and thrown again on the calling thread.
            const std::lock_guard<std::mutex> hold(failureLock);
            if (!firstFailure)
                firstFailure = std::current_exception();
            ending.store(true, std::memory_order_relaxed);
        }
    };

    std::vector<std::thread> helpers;
    const unsigned workers = plan.workerCount();
    helpers.reserve(workers);
    for (unsigned w = 1; w < workers; ++w) {
        try {
            helpers.emplace_back(workOn, w, false);
        } catch (const std::system_error &) {
            break; // fewer threads: the batches still all get done
        }
    }
    workOn(0, true);
    for (std::thread &t : helpers)
        t.join();
    if (firstFailure)
        std::rethrow_exception(firstFailure);
    if (stopped)
        return BatchRunEnd::Stopped;
    if (progress)
        static_cast<void>(progress(total, total)); // nothing is left to stop
    return BatchRunEnd::Finished;
}

} // namespace vesk
