/*
 * Computes total depths by running batches of sources over a depth graph on several workers. Each
 * worker keeps one search and one sink; the search reports the items it reaches to the sink, which
 * builds a sum per source. Finished sums go into one shared array, translated from search
 * numbering back to the caller's. The public functions differ only in the graph they build and in
 * whether options are given.
 */
#include "analysis/depth_engine.h"

#include "analysis/batch_runner.h"
#include "analysis/depth_graph.h"
#include "analysis/lane_counter.h"
#include "analysis/multi_source_search.h"

#include <array>
#include <memory>

namespace vesk {

namespace {

// Adds up the depths of one batch's sources: the items first reached at one
// depth are counted per source, then weighted by the depth.
class TotalsSink
{
public:
    TotalsSink(const DepthGraph &graph, std::vector<std::int64_t> &totals)
        : m_graph(graph)
        , m_totals(totals)
    {
    }

    void begin() { m_laneTotals.fill(0); }

    void reached(std::uint32_t, std::uint64_t bits, std::uint32_t) { m_counter.add(bits); }

    // Must follow all of this depth's reached calls, since the weight applies to the whole count:
    // 5 items first reached at depth 3 add 15 to that source's total.
    void depthDone(std::uint32_t depth) { m_counter.drainInto(m_laneTotals, depth); }

    void finish(std::uint32_t firstSource, unsigned count)
    {
        // Bit b belongs to source firstSource + b. Workers write here without a lock, which relies
        // on no source being in two batches: originalItem maps different sources to different
        // slots.
        for (unsigned b = 0; b < count; ++b)
            m_totals[m_graph.originalItem[firstSource + b]] = m_laneTotals[b];
    }

private:
    const DepthGraph &m_graph;
    std::vector<std::int64_t> &m_totals;
    std::array<std::int64_t, 64> m_laneTotals{};
    LaneCounter m_counter;
};

std::vector<std::int64_t> totalDepths(const DepthGraph &graph, const DepthEngineOptions &options,
                                      const DepthProgress &progress)
{
    std::vector<std::int64_t> totals(graph.itemCount, 0);
    const BatchPlan plan = depthBatchPlan(graph, options);
    // Sized before the run, so a worker only fills its own element and the vectors never grow
    // while threads use them.
    std::vector<std::unique_ptr<MultiSourceSearch>> searches(plan.workerCount());
    std::vector<std::unique_ptr<TotalsSink>> sinks(plan.workerCount());
    const BatchRunEnd end = runBatches(
        plan,
        [&](unsigned worker, std::uint32_t first, unsigned count) {
            // Each worker makes its own working words, on its own thread.
            if (!searches[worker]) {
                searches[worker] = std::make_unique<MultiSourceSearch>(graph);
                sinks[worker] = std::make_unique<TotalsSink>(graph, totals);
            }
            TotalsSink &sink = *sinks[worker];
            sink.begin();
            searches[worker]->run(first, count, sink);
            sink.finish(first, count);
        },
        progress);
    // Part of the totals may already be written, so they are all dropped. A graph without items
    // gives an empty result too, even when the run completes.
    if (end == BatchRunEnd::Stopped)
        return {};
    return totals;
}

} // namespace

BatchPlan depthBatchPlan(const DepthGraph &graph, const DepthEngineOptions &options)
{
    BatchPlan plan;
    plan.sourceCount = graph.itemCount;
    plan.sourcesPerBatch = options.sourcesPerBatch;
    plan.threads = options.threads;
    // Three lines in a chain have 4 neighbour entries, one per direction, which makes 7 for the
    // line search, where lineItems is empty.
    plan.batchSize = graph.lineCount + graph.neighbours.size() + graph.lineItems.size();
    return plan;
}

std::vector<std::int64_t> axialTotalDepths(int lineCount, std::span<const Junction> junctions,
                                           const DepthProgress &progress)
{
    return axialTotalDepths(DepthEngineOptions{}, lineCount, junctions, progress);
}

std::vector<std::int64_t> axialTotalDepths(const DepthEngineOptions &options, int lineCount,
                                           std::span<const Junction> junctions, const DepthProgress &progress)
{
    // The temporary graph lives until totalDepths returns, which outlasts the searches and sinks
    // that refer to it.
    return totalDepths(axialDepthGraph(lineCount, junctions, options.placeOrderFrom), options, progress);
}

std::vector<std::int64_t> junctionTotalDepths(int lineCount, std::span<const Junction> junctions,
                                              const DepthProgress &progress)
{
    return junctionTotalDepths(DepthEngineOptions{}, lineCount, junctions, progress);
}

std::vector<std::int64_t> junctionTotalDepths(const DepthEngineOptions &options, int lineCount,
                                              std::span<const Junction> junctions, const DepthProgress &progress)
{
    // A junction on no existing line still keeps its slot, so a completed run returns one total
    // per entry of junctions, in their order.
    return totalDepths(junctionDepthGraph(lineCount, junctions, options.placeOrderFrom), options, progress);
}

} // namespace vesk
