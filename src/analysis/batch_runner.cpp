#include "analysis/batch_runner.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vesk {

unsigned coresOfQuota(std::string_view cpuMax)
{
    const auto number = [&cpuMax](std::int64_t &value) {
        cpuMax.remove_prefix(std::min(cpuMax.find_first_not_of(" \t\n"), cpuMax.size()));
        const char *const end = cpuMax.data() + cpuMax.size();
        const auto [at, fault] = std::from_chars(cpuMax.data(), end, value);
        if (fault != std::errc{} || at == cpuMax.data())
            return false;
        cpuMax.remove_prefix(static_cast<std::size_t>(at - cpuMax.data()));
        return true;
    };
    std::int64_t quota = 0, period = 0;
    if (!number(quota) || quota <= 0 || !number(period) || period <= 0)
        return 0;
    const std::int64_t cores = quota / period + (quota % period != 0 ? 1 : 0);
    return static_cast<unsigned>(std::clamp<std::int64_t>(cores, 1, 1 << 20));
}

namespace {

#if defined(__linux__)
std::string fileText(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string{};
}

// The least quota on this process's control group or any group above it, in
// cores (0: none): the unified hierarchy's cpu.max, or the older cpu controller's
// quota and period files.
unsigned coresOfControlGroups()
{
    unsigned least = 0;
    const auto take = [&least](unsigned cores) {
        if (cores != 0 && (least == 0 || cores < least))
            least = cores;
    };
    std::istringstream groups(fileText("/proc/self/cgroup"));
    for (std::string line; std::getline(groups, line);) {
        // "id:controllers:path"; the unified hierarchy has no controllers named.
        const std::size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        // Between commas, so that "cpu" is found as a whole name.
        std::string controllers(1, ',');
        controllers.append(line, first + 1, second - first - 1).push_back(',');
        std::string path = line.substr(second + 1);
        const bool unified = controllers == ",,";
        if (!unified && controllers.find(",cpu,") == std::string::npos)
            continue;
        // Up from the group to the top of what this process sees.
        for (;;) {
            if (unified) {
                take(coresOfQuota(fileText("/sys/fs/cgroup" + path + "/cpu.max")));
                take(coresOfQuota(fileText("/sys/fs/cgroup/unified" + path + "/cpu.max")));
            } else {
                for (const char *mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"})
                    take(coresOfQuota(fileText(std::string(mount) + path + "/cpu.cfs_quota_us") + " "
                                      + fileText(std::string(mount) + path + "/cpu.cfs_period_us")));
            }
            if (path.empty() || path == "/")
                break;
            path.erase(path.find_last_of('/'));
        }
    }
    return least;
}
#endif

} // namespace

unsigned coresToRunOn()
{
#if defined(__linux__)
    unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        cores = static_cast<unsigned>(CPU_COUNT(&allowed));
    static const unsigned quota = coresOfControlGroups();
    return quota != 0 ? std::min(cores, quota) : cores;
#else
    return std::max(std::thread::hardware_concurrency(), 1u);
#endif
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
