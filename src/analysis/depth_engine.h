#pragma once

#include "analysis/depth_graph.h"
#include "analysis/depth_progress.h"
#include "state/project_state.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// The one depth engine of both analyses. Depths are the step counts that the
// repeated products of the adjacency matrix give: a pair first reached at step s
// has depth s, a pair that cannot be reached adds 0, the diagonal holds 1 for an
// item on at least one connector and 0 otherwise. They are found by breadth-first
// search from 64 sources at a time, the batches shared among the cores; totals are
// 64-bit, so no sum can wrap. Memory grows with lines plus junctions. None of these
// calls fails short of memory (std::bad_alloc, from whichever thread ran out, reaches
// the caller); bad line numbers in junctions are ignored, never an error. When the
// progress report answers Stop, the totals come back empty, with no item counted:
// a caller that may stop compares their size with the item count.

struct DepthEngineOptions {
    unsigned threads = 0; // 0: one per core (one for a small map)
    unsigned sourcesPerBatch = 64; // 1..64; smaller only to try the batching on small maps
    // Maps of this many lines or more may be searched in the order along the map
    // (depth_graph.h); smaller only to try that order on small maps.
    std::uint32_t placeOrderFrom = PlaceOrderFrom;
};

struct BatchPlan;
struct DepthGraph;

// The batches of a search over the graph from every item: sources, batch size and
// threads as the options say, each batch's work the lines plus the graph's links.
// Every consumer of the engine plans its searches with this.
BatchPlan depthBatchPlan(const DepthGraph &graph, const DepthEngineOptions &options);

// Total depth of every line 1..lineCount (index 0 = line 1): the sum of its step
// distances to every line it can reach, through shared junctions. A junction's line
// numbers outside 1..lineCount are ignored (data left stale by the line check).
std::vector<std::int64_t> axialTotalDepths(int lineCount, std::span<const Junction> junctions,
                                           const DepthProgress &progress = {});
std::vector<std::int64_t> axialTotalDepths(const DepthEngineOptions &options, int lineCount,
                                           std::span<const Junction> junctions, const DepthProgress &progress = {});

// Total depth of every junction: steps from junction to junction along shared lines
// (only lines 1..lineCount count).
std::vector<std::int64_t> junctionTotalDepths(int lineCount, std::span<const Junction> junctions,
                                              const DepthProgress &progress = {});
std::vector<std::int64_t> junctionTotalDepths(const DepthEngineOptions &options, int lineCount,
                                              std::span<const Junction> junctions, const DepthProgress &progress = {});

} // namespace vesk
