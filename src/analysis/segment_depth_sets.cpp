#include "analysis/segment_depth_sets.h"

#include "analysis/batch_runner.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace vesk {

SegmentWays segmentWays(const SegmentMap &map, int classes)
{
    SegmentWays out;
    out.first.reserve(map.size() * 2 + 1);
    for (std::size_t seg = 0; seg < map.size(); ++seg)
        for (const auto *links : {&map.atEnd[seg], &map.atStart[seg]}) {
            out.first.push_back(static_cast<std::uint32_t>(out.ways.size()));
            for (const SegmentLink &l : *links)
                out.ways.push_back({static_cast<std::uint32_t>(l.to * 2 + (l.entersAtStart ? 0 : 1)),
                                    static_cast<std::uint32_t>(
                                        std::floor(static_cast<double>(l.turn * static_cast<float>(classes)) * 0.5))});
        }
    out.first.push_back(static_cast<std::uint32_t>(out.ways.size()));
    return out;
}

namespace {

constexpr unsigned SearchesAtOnce = 64;

// A state waiting in a class of depth, with the searches that reach it there.
struct Waiting {
    std::uint32_t state = 0;
    std::uint64_t searches = 0;
};

// Where a state waits, so that the searches that reach it at the same depth wait in
// one place and go on together: the depth and the place in its class.
struct WaitingAt {
    std::int64_t depth = -1;
    std::uint32_t place = 0;
};

// One worker's arrays, reset only where a batch went.
struct Worker {
    std::vector<std::uint64_t> reached; // per state, the searches that have reached it
    std::vector<WaitingAt> waitingAt; // per state
    std::vector<std::uint64_t> counted; // per segment, the searches that have counted it
    std::vector<std::uint32_t> touched; // the states reached
    std::vector<std::vector<Waiting>> classes;
    // Per search and radius band (the first radius whose limit the depth is within),
    // the segments first reached and their depths.
    std::vector<SegmentDepthTotals> bands;
};

class DepthSets
{
public:
    DepthSets(const SegmentMap &map, int classes, std::span<const double> limits)
        : m_classes(static_cast<std::size_t>(classes))
        , m_limits(limits.begin(), limits.end())
        , m_ways(segmentWays(map, classes))
    {
    }

    void prepare(Worker &w, std::size_t segments) const
    {
        w.reached.assign(segments * 2, 0);
        w.waitingAt.assign(segments * 2, WaitingAt{});
        w.counted.assign(segments, 0);
        w.classes.assign(m_classes, {});
        w.bands.assign(SearchesAtOnce * m_limits.size(), {});
    }

    // The searches from segments first .. first + count - 1; their totals go to out.
    void run(Worker &w, std::uint32_t first, unsigned count, SegmentDepthTotals *out) const
    {
        const std::size_t radii = m_limits.size();
        std::uint64_t *const reached = w.reached.data();
        std::uint64_t *const counted = w.counted.data();
        std::vector<Waiting> *const bins = w.classes.data();
        WaitingAt *const waitingAt = w.waitingAt.data();
        std::fill(w.bands.begin(), w.bands.end(), SegmentDepthTotals{});
        // Each search starts on its segment at depth 0 and leaves it both ways.
        for (unsigned b = 0; b < count; ++b) {
            const std::uint32_t segment = first + b;
            const std::uint64_t bit = std::uint64_t{1} << b;
            counted[segment] |= bit;
            w.bands[b * radii].count += 1;
            for (const std::uint32_t state : {segment * 2, segment * 2 + 1}) {
                reached[state] |= bit;
                w.touched.push_back(state);
            }
        }
        std::size_t open = 0;
        for (unsigned b = 0; b < count; ++b) {
            const std::uint64_t bit = std::uint64_t{1} << b;
            for (const std::uint32_t state : {(first + b) * 2, (first + b) * 2 + 1})
                open += leave(bins, reached, waitingAt, state, bit, 0, 0, 0);
        }
        std::int64_t depth = 0;
        for (std::size_t current = 0; open != 0;) {
            // Past the widest radius nothing more counts.
            if (static_cast<double>(depth) > m_limits.back()) {
                for (std::size_t c = 0; c < m_classes; ++c) {
                    for (const Waiting &waiting : bins[c])
                        waitingAt[waiting.state] = WaitingAt{};
                    bins[c].clear();
                }
                break;
            }
            std::vector<Waiting> &here = bins[current];
            std::size_t band = 0;
            while (band + 1 < radii && static_cast<double>(depth) > m_limits[band])
                ++band;
            // States that join this class while it is worked through are taken in it.
            for (std::size_t i = 0; i < here.size(); ++i) {
                const Waiting waiting = here[i];
                const std::uint64_t fresh = waiting.searches & ~reached[waiting.state];
                if (fresh == 0)
                    continue;
                if (reached[waiting.state] == 0)
                    w.touched.push_back(waiting.state);
                reached[waiting.state] |= fresh;
                // A segment counts once per search, at the depth of its nearer way.
                const std::uint32_t segment = waiting.state / 2;
                std::uint64_t newlyCounted = fresh & ~counted[segment];
                counted[segment] |= newlyCounted;
                if (static_cast<double>(depth) <= m_limits[band])
                    for (; newlyCounted != 0; newlyCounted &= newlyCounted - 1) {
                        SegmentDepthTotals &t =
                            w.bands[static_cast<std::size_t>(std::countr_zero(newlyCounted)) * radii + band];
                        t.count += 1;
                        t.depth += depth;
                    }
                open += leave(bins, reached, waitingAt, waiting.state, fresh, current, depth, i);
            }
            open -= here.size();
            here.clear();
            if (++current == m_classes)
                current = 0;
            ++depth;
        }
        // A radius keeps its own band and every narrower one.
        for (unsigned b = 0; b < count; ++b) {
            SegmentDepthTotals sum;
            for (std::size_t r = 0; r < radii; ++r) {
                sum.count += w.bands[b * radii + r].count;
                sum.depth += w.bands[b * radii + r].depth;
                out[(std::size_t{first} + b) * radii + r] = sum;
            }
        }
        for (const std::uint32_t state : w.touched) {
            reached[state] = 0;
            waitingAt[state] = WaitingAt{};
            counted[state / 2] = 0;
        }
        w.touched.clear();
    }

private:
    // Queues the ways on from `state` for the searches `searches` that took it in the
    // class `current` (at `depth`, its place there `taking`); returns how many places
    // were added. A state already waiting at the depth a way reaches it takes the
    // way's searches where it waits, unless that place in the class being worked
    // through is passed. A turn is at most a whole ring of classes (straight back), so
    // the class it joins wraps round at most once (and a whole ring, like no turn,
    // keeps the depth).
    std::size_t leave(std::vector<Waiting> *bins, const std::uint64_t *reached, WaitingAt *waitingAt,
                      std::uint32_t state, std::uint64_t searches, std::size_t current, std::int64_t depth,
                      std::size_t taking) const
    {
        std::size_t queued = 0;
        for (std::uint32_t i = m_ways.first[state]; i < m_ways.first[state + 1]; ++i) {
            const SegmentWays::Way way = m_ways.ways[i];
            const std::uint64_t on = searches & ~reached[way.next];
            if (on == 0)
                continue;
            std::size_t into = current + way.turnClasses;
            if (into >= m_classes)
                into -= m_classes;
            const std::int64_t at = into == current ? depth : depth + static_cast<std::int64_t>(way.turnClasses);
            WaitingAt &where = waitingAt[way.next];
            if (where.depth == at && (into != current || where.place > taking)) {
                bins[into][where.place].searches |= on;
                continue;
            }
            where = {at, static_cast<std::uint32_t>(bins[into].size())};
            bins[into].push_back({way.next, on});
            ++queued;
        }
        return queued;
    }

    std::size_t m_classes;
    std::vector<double> m_limits;
    SegmentWays m_ways;
};

} // namespace

std::vector<SegmentDepthTotals> segmentDepthTotals(const SegmentMap &map, int classes, std::span<const double> limits,
                                                   unsigned threads, const DepthProgress &progress)
{
    const std::size_t n = map.size();
    const DepthSets sets(map, classes, limits);
    std::vector<SegmentDepthTotals> totals(n * limits.size());
    BatchPlan plan;
    plan.sourceCount = n;
    plan.sourcesPerBatch = SearchesAtOnce;
    plan.threads = threads;
    plan.batchSize = SearchesAtOnce * std::max<std::size_t>(n, 1) * 2;
    std::vector<std::unique_ptr<Worker>> workers(plan.workerCount());
    const BatchRunEnd end = runBatches(
        plan,
        [&](unsigned worker, std::uint32_t first, unsigned count) {
            std::unique_ptr<Worker> &w = workers[worker];
            if (!w) {
                w = std::make_unique<Worker>();
                sets.prepare(*w, n);
            }
            sets.run(*w, first, count, totals.data());
        },
        progress);
    if (end == BatchRunEnd::Stopped)
        return {};
    return totals;
}

} // namespace vesk
