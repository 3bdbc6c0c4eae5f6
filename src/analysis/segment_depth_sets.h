#pragma once

#include "analysis/depth_progress.h"
#include "geometry/segment_map.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// The ways on from each state of a segment search, in the map's order of links:
// state 2s walks segment s forwards and leaves by its end, 2s + 1 backwards and
// leaves by its start. A way costs the classes of turn that its turn (in quarter
// turns) comes to where a full turn is cut into 2 (classes - 1) classes, as the
// field's tools round it.
struct SegmentWays {
    struct Way {
        std::uint32_t next = 0; // the state entered
        std::uint32_t turnClasses = 0;
    };
    std::vector<std::uint32_t> first; // per state, its first way; one more at the end
    std::vector<Way> ways;
};

SegmentWays segmentWays(const SegmentMap &map, int classes);

// One segment's node count and total depth (in classes of turn) at one radius.
struct SegmentDepthTotals {
    std::int64_t count = 0, depth = 0;
};

// The node counts and total depths of every segment's angular search, where depths
// alone decide them: radius n, and radii measured in classes of turn. The searches of
// 64 segments go on at once, one bit each: a state (a segment walked one way) keeps
// the searches that have reached it, and the states waiting in a class of depth
// carry the searches that reach them there, so a step is taken once for all the
// searches that take it at that depth. The totals equal those of one search per
// segment, and do not depend on how the batches are shared among threads.
//
// limits: per radius, in rising order, the deepest class it keeps (infinite for n).
// Returns totals[segment * limits.size() + radius]; nothing when the progress report
// stops the run.
std::vector<SegmentDepthTotals> segmentDepthTotals(const SegmentMap &map, int classes, std::span<const double> limits,
                                                   unsigned threads = 0, const DepthProgress &progress = {});

} // namespace vesk
