#pragma once

#include "analysis/depth_graph.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace vesk {

// Breadth-first search from up to 64 sources at once, each source one bit of a
// machine word (multi-source BFS after Then et al., "The More the Merrier",
// PVLDB 8(4)): a line's word says which sources have reached it, so one pass
// over a pair of neighbouring lines serves every source of the batch that needs it.
//
// One object per thread; it owns its working words (linear in lines plus items)
// and reuses them from batch to batch. The graph must outlive it. Nothing fails.
class MultiSourceSearch
{
public:
    explicit MultiSourceSearch(const DepthGraph &graph)
        : m_graph(graph)
        , m_words(graph.lineCount)
        , m_visit(graph.lineCount, 0)
        , m_itemSeen(graph.itemsAreLines ? 0 : graph.itemCount, 0)
        , m_frontier(std::size_t{graph.lineCount} + 1)
        , m_marks((std::size_t{graph.lineCount} + 63) / 64, 0)
    {
    }

    // Searches from the items firstSource .. firstSource + sourceCount - 1 (search
    // numbering, sourceCount 1..64; source b is bit b). Whenever some sources
    // first reach an item, calls sink.reached(item, sourceBits, depth) (sourceBits
    // may be 0: the sink must take that as nothing); after all items of one depth,
    // sink.depthDone(depth). A source itself is not reported.
    template <class Sink> void run(std::uint32_t firstSource, unsigned sourceCount, Sink &sink)
    {
        if (m_graph.itemsAreLines)
            search<true>(firstSource, sourceCount, sink);
        else
            search<false>(firstSource, sourceCount, sink);
    }

private:
    // The sources that have reached a line, and those reaching it at this step,
    // side by side: a step's test and update of a line touch one cache line.
    struct alignas(16) Words {
        std::uint64_t seen = 0;
        std::uint64_t next = 0;
    };

    template <bool ItemsAreLines, class Sink> void search(std::uint32_t firstSource, unsigned sourceCount, Sink &sink)
    {
        // Plain pointers in the loops: the compiler need not reload vector members
        // after every store.
        Words *const words = m_words.data();
        std::uint64_t *const visit = m_visit.data();
        std::uint64_t *const itemSeen = m_itemSeen.data();
        const std::uint32_t *const neighbourStart = m_graph.neighbourStart.data();
        const std::uint32_t *const neighbours = m_graph.neighbours.data();
        const std::uint32_t *const lineItemStart = m_graph.lineItemStart.data();
        const std::uint32_t *const lineItems = m_graph.lineItems.data();
        std::uint32_t *const frontier = m_frontier.data();
        std::uint64_t *const marks = m_marks.data();
        const std::size_t markCount = m_marks.size();

        std::fill(m_words.begin(), m_words.end(), Words{});
        std::fill(m_itemSeen.begin(), m_itemSeen.end(), 0);
        std::size_t frontierSize = 0;
        const auto seed = [&](std::uint32_t line, std::uint64_t bit) {
            if (visit[line] == 0)
                frontier[frontierSize++] = line;
            visit[line] |= bit;
            words[line].seen |= bit;
        };
        // A junction lies one step beyond the first of its lines a source reaches.
        const auto deliver = [&](std::uint32_t line, std::uint64_t bits, std::uint32_t depth) {
            for (std::uint32_t e = lineItemStart[line], end = lineItemStart[line + 1]; e < end; ++e) {
                const std::uint32_t k = lineItems[e];
                const std::uint64_t seen = itemSeen[k];
                const std::uint64_t fresh = bits & ~seen;
                itemSeen[k] = seen | fresh;
                sink.reached(k, fresh, depth);
            }
        };

        for (unsigned b = 0; b < sourceCount; ++b) {
            const std::uint32_t source = firstSource + b;
            const std::uint64_t bit = std::uint64_t{1} << b;
            if constexpr (ItemsAreLines) {
                seed(source, bit);
            } else {
                itemSeen[source] |= bit;
                for (std::uint32_t e = m_graph.itemLineStart[source]; e < m_graph.itemLineStart[source + 1]; ++e)
                    seed(m_graph.itemLines[e], bit);
            }
        }
        if constexpr (!ItemsAreLines) {
            for (std::size_t f = 0; f < frontierSize; ++f)
                deliver(frontier[f], visit[frontier[f]], 1);
            sink.depthDone(1);
        }

        for (std::uint32_t steps = 1; frontierSize != 0; ++steps) {
            const std::uint32_t depth = ItemsAreLines ? steps : steps + 1;
            for (std::size_t f = 0; f < frontierSize; ++f) {
                const std::uint32_t v = frontier[f];
                const std::uint64_t bits = visit[v];
                visit[v] = 0;
                // Without branches: whether a source is new to a line is a coin
                // toss that a branch predictor would mostly lose.
                for (std::uint32_t e = neighbourStart[v], end = neighbourStart[v + 1]; e < end; ++e) {
                    const std::uint32_t w = neighbours[e];
                    Words &line = words[w];
                    const std::uint64_t fresh = bits & ~line.seen;
                    line.next |= fresh;
                    marks[w >> 6] |= static_cast<std::uint64_t>(fresh != 0) << (w & 63);
                }
            }
            // The next wave in line order, which keeps the lines it visits close
            // together in memory.
            std::size_t nextSize = 0;
            for (std::size_t m = 0; m < markCount; ++m) {
                for (std::uint64_t bits = marks[m]; bits != 0; bits &= bits - 1) {
                    const auto w = static_cast<std::uint32_t>(m * 64 + static_cast<unsigned>(std::countr_zero(bits)));
                    frontier[nextSize++] = w;
                    Words &line = words[w];
                    const std::uint64_t fresh = line.next;
                    line.next = 0;
                    line.seen |= fresh;
                    visit[w] = fresh;
                    if constexpr (ItemsAreLines)
                        sink.reached(w, fresh, depth);
                    else
                        deliver(w, fresh, depth);
                }
                marks[m] = 0;
            }
            sink.depthDone(depth);
            frontierSize = nextSize;
        }
    }

    const DepthGraph &m_graph;
    std::vector<Words> m_words;
    std::vector<std::uint64_t> m_visit;
    std::vector<std::uint64_t> m_itemSeen;
    std::vector<std::uint32_t> m_frontier;
    std::vector<std::uint64_t> m_marks; // one bit per line: in the next wave
};

} // namespace vesk
