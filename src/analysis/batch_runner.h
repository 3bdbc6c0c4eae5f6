#pragma once

#include "analysis/depth_progress.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vesk {

// How a run over sourceCount sources is cut into batches and shared among threads.
struct BatchPlan {
    std::size_t sourceCount = 0;
    unsigned sourcesPerBatch = 64;   // 1..64
    unsigned threads = 0;            // 0: one per core

    std::size_t batchCount() const;
    // Threads that will work: the request (or the core count), at least 1, at
    // most one per batch.
    unsigned workerCount() const;
};

// Runs work(worker, firstSource, count) once for every batch, the batches taken
// in order by workerCount() workers (the calling thread is worker 0, the others
// std::threads). Worker w never runs two batches at once, so per-worker state
// needs no lock. Progress is reported on the calling thread. When the system
// refuses a thread, the remaining workers take over its batches.
void runBatches(const BatchPlan &plan,
                const std::function<void(unsigned worker, std::uint32_t firstSource, unsigned count)> &work,
                const DepthProgress &progress);

} // namespace vesk
