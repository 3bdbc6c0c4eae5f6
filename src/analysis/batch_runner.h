#pragma once

#include "analysis/depth_progress.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace vesk {

// The cores this process may run on, at least 1: a run held to some of them
// (taskset, a container's cpuset or CPU quota) gains nothing from more threads,
// and each thread costs its own working arrays.
unsigned coresToRunOn();

// The cores a control group's CPU quota allows, from its cpu.max ("max 100000":
// none, "150000 100000": 150 ms of CPU each 100 ms), rounded up, at least 1; 0
// for no quota or text that is not one. A quota of -1 (the older files) is none.
unsigned coresOfQuota(std::string_view cpuMax);

// How a run over sourceCount sources is cut into batches and shared among threads.
struct BatchPlan {
    std::size_t sourceCount = 0;
    unsigned sourcesPerBatch = 64; // 1..64
    unsigned threads = 0; // 0: one per core it may run on, for runs worth it
    std::size_t batchSize = 0; // rough cost of one batch, in memory words touched

    // Below this many words in all, starting a thread costs more than it saves.
    static constexpr std::size_t WorkForThreads = 250000;

    std::size_t batchCount() const;
    // Threads that will work: the request, at least 1, at most one per batch;
    // without a request, one per core for a large run and 1 for a small one.
    unsigned workerCount() const;
};

// Runs work(worker, firstSource, count) once for every batch, the batches taken
// in order by workerCount() workers (the calling thread is worker 0, the others
// std::threads). Worker w never runs two batches at once, so per-worker state
// needs no lock. Progress is reported on the calling thread. When the system
// refuses a thread, the remaining workers take over its batches. When work (or
// progress) throws, no further batch is started, every thread is joined and the
// first exception is thrown again on the calling thread (bad_alloc included).
// When a report answers Stop, no further batch is started either and the run ends
// Stopped once the batches under way are done (without the final report); a run
// whose every batch was done ends Finished.
enum class BatchRunEnd { Finished, Stopped };

[[nodiscard]] BatchRunEnd
runBatches(const BatchPlan &plan,
           const std::function<void(unsigned worker, std::uint32_t firstSource, unsigned count)> &work,
           const DepthProgress &progress);

} // namespace vesk
