#pragma once

#include "analysis/item_graph.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vesk {

// Breadth-first search from up to 64 sources at once, each source one bit of a
// machine word (multi-source BFS after Then et al., "The More the Merrier",
// PVLDB 8(4)): an item's word says which sources have reached it, so one pass
// over an edge serves every source of the batch that needs it.
//
// One object per thread; it owns its working words (linear in items plus hubs)
// and reuses them from batch to batch. The graph must outlive it. Nothing fails.
class MultiSourceSearch {
public:
    explicit MultiSourceSearch(const ItemGraph &graph)
        : m_graph(graph),
          m_seen(graph.itemCount, 0),
          m_visit(graph.itemCount, 0),
          m_next(graph.itemCount, 0),
          m_hubSeen(graph.hubCount, 0),
          m_hubNext(graph.hubCount, 0)
    {
    }

    // Searches from the items firstSource .. firstSource + sourceCount - 1 (search
    // numbering, sourceCount 1..64; source b is bit b). For every item and step
    // count at which some sources first reach it, calls
    // sink.reached(item, sourceBits, steps); after each step count,
    // sink.stepDone(steps). The sources themselves (0 steps) are not reported.
    template <class Sink>
    void run(std::uint32_t firstSource, unsigned sourceCount, Sink &sink)
    {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        std::fill(m_hubSeen.begin(), m_hubSeen.end(), 0);
        m_frontier.clear();
        for (unsigned b = 0; b < sourceCount; ++b) {
            const std::uint32_t v = firstSource + b;
            m_seen[v] = std::uint64_t{1} << b;
            m_visit[v] = std::uint64_t{1} << b;
            m_frontier.push_back(v);
        }

        for (std::uint32_t steps = 1; !m_frontier.empty(); ++steps) {
            m_nextFrontier.clear();
            m_hubFrontier.clear();
            for (const std::uint32_t v : m_frontier) {
                const std::uint64_t bits = m_visit[v];
                m_visit[v] = 0;
                for (const std::uint32_t w : m_graph.neighboursOf(v))
                    offer(w, bits);
                for (const std::uint32_t h : m_graph.hubsOf(v)) {
                    const std::uint64_t fresh = bits & ~m_hubSeen[h];
                    if (fresh == 0)
                        continue;
                    if (m_hubNext[h] == 0)
                        m_hubFrontier.push_back(h);
                    m_hubNext[h] |= fresh;
                }
            }
            // A hub reached at this step hands its sources to all its items at
            // once; it never needs to pass those sources again.
            for (const std::uint32_t h : m_hubFrontier) {
                const std::uint64_t bits = m_hubNext[h];
                m_hubNext[h] = 0;
                m_hubSeen[h] |= bits;
                for (const std::uint32_t w : m_graph.itemsOfHub(h))
                    offer(w, bits);
            }
            for (const std::uint32_t w : m_nextFrontier) {
                const std::uint64_t fresh = m_next[w];
                m_next[w] = 0;
                m_seen[w] |= fresh;
                m_visit[w] = fresh;
                sink.reached(w, fresh, steps);
            }
            sink.stepDone(steps);
            m_frontier.swap(m_nextFrontier);
        }
    }

private:
    void offer(std::uint32_t w, std::uint64_t bits)
    {
        const std::uint64_t fresh = bits & ~m_seen[w];
        if (fresh == 0)
            return;
        if (m_next[w] == 0)
            m_nextFrontier.push_back(w);
        m_next[w] |= fresh;
    }

    const ItemGraph &m_graph;
    std::vector<std::uint64_t> m_seen, m_visit, m_next;
    std::vector<std::uint64_t> m_hubSeen, m_hubNext;
    std::vector<std::uint32_t> m_frontier, m_nextFrontier, m_hubFrontier;
};

} // namespace vesk
