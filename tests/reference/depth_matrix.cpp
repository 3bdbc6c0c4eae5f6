/*
 * Builds a full depth table by letting the batched search report each depth it finds and writing
 * it straight into one shared matrix. Each public function makes its own kind of graph;
 * depthMatrix then plans the batches and runs them on workers, giving each batch its own
 * MatrixSink. The matrix is shared by all workers, while each worker keeps a search object of its
 * own.
 */
#include "depth_matrix.h"

#include "analysis/batch_runner.h"
#include "analysis/depth_engine.h"
#include "analysis/depth_graph.h"
#include "analysis/multi_source_search.h"

#include <bit>
#include <memory>

namespace vesk {

namespace {

// Writes every depth of one batch's sources into the full matrix.
class MatrixSink
{
public:
    MatrixSink(const DepthGraph &graph, std::vector<std::int32_t> &matrix)
        : m_graph(graph)
        , m_matrix(matrix)
    {
    }

    void start(std::uint32_t firstSource) { m_first = firstSource; }

    // Bit s of bits stands for source m_first + s: with m_first 64 and bits 0b101, the rows of
    // sources 64 and 66 are written. Rows and columns both go through originalItem, so the result
    // is in the caller's numbering and not the graph's.
    void reached(std::uint32_t item, std::uint64_t bits, std::uint32_t depth)
    {
        const std::size_t n = m_graph.itemCount;
        const std::size_t column = m_graph.originalItem[item];
        for (std::uint64_t s = bits; s != 0; s &= s - 1) {
            const std::size_t row = m_graph.originalItem[m_first + static_cast<unsigned>(std::countr_zero(s))];
            m_matrix[row * n + column] = static_cast<std::int32_t>(depth);
        }
    }

    void depthDone(std::uint32_t) { }

private:
    const DepthGraph &m_graph;
    std::vector<std::int32_t> &m_matrix;
    std::uint32_t m_first = 0;
};

std::vector<std::int32_t> depthMatrix(const DepthGraph &graph, const DepthEngineOptions &options)
{
    const std::size_t n = graph.itemCount;
    // Zero is what remains for a pair that no search reports.
    std::vector<std::int32_t> matrix(n * n, 0);
    for (std::size_t i = 0; i < n; ++i)
        matrix[i * n + i] = graph.hasConnector[i];
    const BatchPlan plan = depthBatchPlan(graph, options);
    std::vector<std::unique_ptr<MultiSourceSearch>> searches(plan.workerCount());
    // Without a progress report nothing can stop the run.
    static_cast<void>(runBatches(plan,
                                 [&](unsigned worker, std::uint32_t first, unsigned count) {
                                     // A worker builds its search on its first batch and reuses it
                                     // for later ones; the slot is chosen by worker number.
                                     if (!searches[worker])
                                         searches[worker] = std::make_unique<MultiSourceSearch>(graph);
                                     MatrixSink sink(graph, matrix);
                                     sink.start(first);
                                     searches[worker]->run(first, count, sink);
                                 },
                                 {}));
    return matrix;
}

} // namespace

std::vector<std::int32_t> axialDepthMatrix(int lineCount, std::span<const Junction> junctions,
                                           const DepthEngineOptions &options)
{
    return depthMatrix(axialDepthGraph(lineCount, junctions), options);
}

std::vector<std::int32_t> junctionDepthMatrix(int lineCount, std::span<const Junction> junctions,
                                              const DepthEngineOptions &options)
{
    return depthMatrix(junctionDepthGraph(lineCount, junctions), options);
}

} // namespace vesk
