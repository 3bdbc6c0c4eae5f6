#include "analysis/one_path_choice.h"

#include "analysis/batch_runner.h"
#include "analysis/line_index.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace vesk {

namespace {

// depthmapX's generator: x <- a x + c (mod 2^64); the number drawn is bits 32..59.
constexpr std::uint64_t Multiplier = 0x71A7FA85u;
constexpr std::uint64_t Increment = 0xF5E958B9u;
constexpr std::uint64_t Seed = 1;

std::uint32_t draw(std::uint64_t &state)
{
    state = Multiplier * state + Increment;
    return static_cast<std::uint32_t>((state >> 32) & 0x0FFFFFFFu);
}

// The state after `steps` draws from `state`, by squaring the affine step.
std::uint64_t skip(std::uint64_t state, std::uint64_t steps)
{
    std::uint64_t a = Multiplier, c = Increment;   // one step: x -> a x + c
    while (steps != 0) {
        if (steps & 1)
            state = a * state + c;
        c = a * c + c;
        a = a * a;
        steps >>= 1;
    }
    return state;
}

// The lines next to each line, in rising number, without repeats.
struct Neighbours {
    std::vector<std::uint32_t> start, next;
};

Neighbours neighboursOf(std::uint32_t lineCount, std::span<const Junction> junctions)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    pairs.reserve(junctions.size() * 2);
    for (const Junction &j : junctions) {
        const int a = lineIndexOf(j.firstLine, static_cast<int>(lineCount));
        const int b = lineIndexOf(j.secondLine, static_cast<int>(lineCount));
        if (a < 0 || b < 0 || a == b)
            continue;
        pairs.emplace_back(a, b);
        pairs.emplace_back(b, a);
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    Neighbours n;
    n.start.assign(std::size_t{lineCount} + 1, 0);
    n.next.reserve(pairs.size());
    for (const auto &[from, to] : pairs) {
        ++n.start[from + 1];
        n.next.push_back(to);
    }
    for (std::uint32_t v = 0; v < lineCount; ++v)
        n.start[v + 1] += n.start[v];
    return n;
}

// One worker's search: the level being taken in random order is a list in the
// order its lines were met, with a Fenwick tree of the ones not yet taken, so the
// r-th remaining line is found in log time (depthmapX erases from the list).
class OnePathSearch {
public:
    OnePathSearch(const Neighbours &graph, std::uint32_t lineCount, std::size_t slots, std::size_t shortLevel)
        : m_shortLevel(shortLevel), m_graph(graph), m_parent(lineCount), m_depth(lineCount, -1), m_below(lineCount * slots),
          m_counts(lineCount * slots, 0)
    {
        m_order.reserve(lineCount);
    }

    void run(std::uint32_t source, std::uint64_t &random, std::span<const int> radii)
    {
        for (const std::uint32_t v : m_order)
            m_depth[v] = -1;
        m_order.clear();
        m_depth[source] = 0;
        m_parent[source] = source;
        m_order.push_back(source);
        std::size_t levelBegin = 0;
        for (std::int32_t d = 1; levelBegin < m_order.size(); ++d) {
            const std::size_t levelEnd = m_order.size();
            const std::size_t width = levelEnd - levelBegin;
            const auto reach = [&](std::uint32_t v) {
                for (std::uint32_t e = m_graph.start[v]; e < m_graph.start[v + 1]; ++e) {
                    const std::uint32_t w = m_graph.next[e];
                    if (m_depth[w] < 0) {
                        m_depth[w] = d;
                        m_parent[w] = v;
                        m_order.push_back(w);
                    }
                }
            };
            if (width <= m_shortLevel) {
                // A short level is shortened in place, as depthmapX does: moving a
                // few hundred entries costs less than a walk down the tree.
                m_level.assign(m_order.begin() + std::ptrdiff_t(levelBegin), m_order.begin() + std::ptrdiff_t(levelEnd));
                for (std::uint32_t left = static_cast<std::uint32_t>(width); left > 0; --left) {
                    const std::uint32_t pick = draw(random) % left;
                    const std::uint32_t v = m_level[pick];
                    m_level.erase(m_level.begin() + pick);
                    reach(v);
                }
            } else {
                m_tree.assign(width + 1, 0);
                for (std::size_t i = 1; i <= width; ++i) {
                    m_tree[i] += 1;
                    if (const std::size_t up = i + (i & (~i + 1)); up <= width)
                        m_tree[up] += m_tree[i];
                }
                for (std::size_t left = width; left > 0; --left) {
                    const std::size_t pick = take(draw(random) % left, width);
                    reach(m_order[levelBegin + pick]);
                }
            }
            levelBegin = levelEnd;
        }

        // A line gains one for every line beyond it on the tree of paths: the pairs
        // that run through it. At radius R only pairs within R steps count.
        const std::size_t slots = radii.size();
        for (const std::uint32_t v : m_order)
            std::fill_n(m_below.begin() + std::ptrdiff_t(v * slots), slots, 0);
        for (std::size_t i = m_order.size(); i-- > 1;) {
            const std::uint32_t w = m_order[i];
            const std::uint32_t up = m_parent[w];
            for (std::size_t s = 0; s < slots; ++s) {
                const std::int64_t below = m_below[w * slots + s];
                m_counts[w * slots + s] += below;
                if (up != source && (radii[s] == 0 || m_depth[w] <= radii[s]))
                    m_below[up * slots + s] += below + 1;
            }
        }
    }

    const std::vector<std::int64_t> &counts() const { return m_counts; }

private:
    // Takes the rank-th (from 0) of the lines of the level still there; returns its place.
    std::size_t take(std::size_t rank, std::size_t width)
    {
        std::size_t place = 0;
        std::size_t step = std::bit_floor(width);
        for (; step != 0; step >>= 1) {
            const std::size_t next = place + step;
            if (next <= width && m_tree[next] <= rank) {
                place = next;
                rank -= m_tree[next];
            }
        }
        for (std::size_t i = place + 1; i <= width; i += i & (~i + 1))
            m_tree[i] -= 1;
        return place;
    }

    std::size_t m_shortLevel;

    const Neighbours &m_graph;
    std::vector<std::uint32_t> m_level;
    std::vector<std::uint32_t> m_parent;
    std::vector<std::int32_t> m_depth;
    std::vector<std::int64_t> m_below;
    std::vector<std::int64_t> m_counts;
    std::vector<std::uint32_t> m_order;
    std::vector<std::size_t> m_tree;
};

// The size of each line's connected part, itself included.
std::vector<std::uint64_t> partSizes(const Neighbours &graph, std::uint32_t lineCount)
{
    std::vector<std::uint64_t> size(lineCount, 0);
    std::vector<std::uint32_t> part(lineCount, UINT32_MAX), queue;
    queue.reserve(lineCount);
    for (std::uint32_t root = 0; root < lineCount; ++root) {
        if (part[root] != UINT32_MAX)
            continue;
        queue.clear();
        queue.push_back(root);
        part[root] = root;
        for (std::size_t head = 0; head < queue.size(); ++head)
            for (std::uint32_t e = graph.start[queue[head]]; e < graph.start[queue[head] + 1]; ++e)
                if (part[graph.next[e]] == UINT32_MAX) {
                    part[graph.next[e]] = root;
                    queue.push_back(graph.next[e]);
                }
        for (const std::uint32_t v : queue)
            size[v] = queue.size();
    }
    return size;
}

} // namespace

std::vector<std::int64_t> onePathChoice(int lineCount, std::span<const Junction> junctions,
                                        std::span<const int> radii, const DepthEngineOptions &options,
                                        const DepthProgress &progress, std::size_t shortLevel)
{
    const auto n = static_cast<std::uint32_t>(std::max(lineCount, 0));
    const Neighbours graph = neighboursOf(n, junctions);
    // Each search draws one number per line it takes: every line of its part.
    const std::vector<std::uint64_t> sizes = partSizes(graph, n);
    std::vector<std::uint64_t> drawsBefore(std::size_t{n} + 1, 0);
    for (std::uint32_t v = 0; v < n; ++v)
        drawsBefore[v + 1] = drawsBefore[v] + sizes[v];

    BatchPlan plan;
    plan.sourceCount = n;
    plan.sourcesPerBatch = options.sourcesPerBatch;
    plan.threads = options.threads;
    plan.batchSize = (std::size_t{n} + graph.next.size()) * plan.sourcesPerBatch;
    std::vector<std::unique_ptr<OnePathSearch>> searches(plan.workerCount());
    const BatchRunEnd end = runBatches(
        plan,
        [&](unsigned worker, std::uint32_t first, unsigned count) {
            if (!searches[worker])
                searches[worker] = std::make_unique<OnePathSearch>(graph, n, radii.size(), shortLevel);
            std::uint64_t random = skip(Seed, drawsBefore[first]);
            for (std::uint32_t s = first; s < first + count; ++s)
                searches[worker]->run(s, random, radii);
        },
        progress);
    if (end == BatchRunEnd::Stopped)
        return {};

    std::vector<std::int64_t> counts(std::size_t{n} * radii.size(), 0);
    for (const auto &search : searches)
        if (search)
            for (std::size_t i = 0; i < counts.size(); ++i)
                counts[i] += search->counts()[i];
    return counts;
}

} // namespace vesk
