#include "analysis/one_path_choice.h"

#include "analysis/batch_runner.h"
#include "analysis/line_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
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

// place[b][r]: the place of the r-th set bit of byte b.
struct ByteTable {
    std::uint8_t place[256][8];
};

constexpr ByteTable makeByteTable()
{
    ByteTable t{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0, r = 0; i < 8; ++i)
            if (b & (1u << i))
                t.place[b][r++] = static_cast<std::uint8_t>(i);
    return t;
}

constexpr ByteTable InByte = makeByteTable();

// The places 0..width-1 of one level not yet taken, as depthmapX's list from
// which it erases the line it takes: one bit per place, and a Fenwick tree of the
// bits left in each 64-place word, so the r-th remaining place is found in a few
// steps over a tree 64 times smaller than the level and one step inside a word.
class RemainingPlaces {
public:
    void reset(std::size_t width)
    {
        m_words = (width + 63) / 64;
        m_top = std::bit_floor(m_words);
        m_bits.assign(m_words, ~std::uint64_t{0});
        const std::size_t tail = width % 64;
        if (tail != 0)
            m_bits.back() = (std::uint64_t{1} << tail) - 1;
        // Entries past the last word are never taken: the descent may read them
        // without a bounds test.
        m_tree.assign(2 * m_top + 1, UINT32_MAX);
        for (std::size_t i = 1; i <= m_words; ++i)
            m_tree[i] = 0;
        for (std::size_t i = 1; i <= m_words; ++i) {
            m_tree[i] += (i == m_words && tail != 0) ? static_cast<std::uint32_t>(tail) : 64u;
            if (const std::size_t up = i + (i & (~i + 1)); up <= m_words)
                m_tree[up] += m_tree[i];
        }
    }

    // Takes the rank-th (from 0) of the places still there; returns it.
    std::size_t take(std::uint32_t rank)
    {
        const std::uint32_t *const tree = m_tree.data();
        std::size_t word = 0;
        // Which way the descent goes is a coin toss: no branch on it.
        for (std::size_t step = m_top; step != 0; step >>= 1) {
            const std::uint32_t below = tree[word + step];
            const std::size_t go = below <= rank ? ~std::size_t{0} : 0;
            word += step & go;
            rank -= below & static_cast<std::uint32_t>(go);
        }
        for (std::size_t i = word + 1; i <= m_words; i += i & (~i + 1))
            m_tree[i] -= 1;
        const unsigned bit = selectBit(m_bits[word], rank);
        m_bits[word] &= ~(std::uint64_t{1} << bit);
        return word * 64 + bit;
    }

private:
    // The place of the rank-th set bit of a word (rank below its bit count),
    // without a loop over the bits: byte counts summed by one multiplication pick
    // the byte, a table the bit within it.
    static unsigned selectBit(std::uint64_t word, std::uint32_t rank)
    {
        constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
        std::uint64_t s = word - ((word >> 1) & 0x5555555555555555u);
        s = (s & 0x3333333333333333u) + ((s >> 2) & 0x3333333333333333u);
        s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
        const std::uint64_t upTo = s * Ones;   // byte i: the bits in bytes 0..i
        // The bytes whose running count is at most rank come before the one wanted;
        // their high bits are counted by one more multiplication.
        const std::uint64_t before = (((rank * Ones) | Highs) - upTo) & Highs;
        const auto byte = static_cast<unsigned>(((before >> 7) * Ones) >> 56);
        const auto passed = static_cast<std::uint32_t>(((upTo << 8) >> (8 * byte)) & 0xFF);
        const auto bits = static_cast<unsigned>((word >> (8 * byte)) & 0xFF);
        return 8 * byte + InByte.place[bits][rank - passed];
    }

    std::size_t m_words = 0, m_top = 0;
    std::vector<std::uint64_t> m_bits;
    std::vector<std::uint32_t> m_tree;
};

// x % d for 32-bit numbers by two multiplications with a factor made once per d
// (Lemire, Kaser and Kurz, "Faster remainder by direct computation", 2019): the
// level's countdown divides by a new number at every draw.
class Remainders {
public:
    explicit Remainders(std::uint32_t largest) : m_factor(std::size_t{largest} + 1, 0)
    {
        for (std::uint32_t d = 1; d <= largest; ++d)
            m_factor[d] = UINT64_MAX / d + 1;
    }

    std::uint32_t of(std::uint32_t x, std::uint32_t d) const
    {
        __extension__ typedef unsigned __int128 Wide;
        const std::uint64_t low = m_factor[d] * x;
        return static_cast<std::uint32_t>((static_cast<Wide>(low) * d) >> 64);
    }

private:
    std::vector<std::uint64_t> m_factor;
};

// One worker's search: the level being taken in random order is a list in the
// order its lines were met; short levels are shortened in place as depthmapX
// does, longer ones taken through RemainingPlaces.
class OnePathSearch {
public:
    OnePathSearch(const Neighbours &graph, const Remainders &remainders, std::uint32_t lineCount, std::size_t slots,
                  std::size_t shortLevel)
        : m_shortLevel(shortLevel), m_graph(graph), m_remainders(remainders), m_parent(lineCount),
          m_depth(lineCount, -1), m_order(std::size_t{lineCount} + 1), m_lineCount(lineCount),
          m_below(lineCount * slots, 0), m_counts(lineCount * slots, 0)
    {
    }

    void run(std::uint32_t source, std::uint64_t &random, std::span<const int> radii)
    {
        const std::uint32_t *const start = m_graph.start.data();
        const std::uint32_t *const next = m_graph.next.data();
        std::int32_t *const depth = m_depth.data();
        std::uint32_t *const parent = m_parent.data();
        std::uint32_t *const order = m_order.data();
        for (std::size_t i = 0; i < m_reached; ++i)
            depth[order[i]] = -1;
        depth[source] = 0;
        parent[source] = source;
        order[0] = source;
        std::size_t reached = 1;
        std::size_t levelBegin = 0;
        m_levelEnd.clear();
        for (std::int32_t d = 1; levelBegin < reached; ++d) {
            const std::size_t levelEnd = reached;
            m_levelEnd.push_back(levelEnd);   // m_levelEnd[d - 1]: the end of depth d - 1
            const std::size_t width = levelEnd - levelBegin;
            // Whether a neighbour is new is a coin toss: it is written at the end of
            // the order either way and counted only when new.
            const auto reach = [&](std::uint32_t v) {
                for (std::uint32_t e = start[v], end = start[v + 1]; e < end; ++e) {
                    const std::uint32_t w = next[e];
                    const bool fresh = depth[w] < 0;
                    order[reached] = w;
                    reached += fresh ? 1 : 0;
                    depth[w] = fresh ? d : depth[w];
                    parent[w] = fresh ? v : parent[w];
                }
            };
            if (width <= m_shortLevel) {
                // A level of a few thousand lines is shortened in place, as depthmapX
                // does: moving a few kilobytes costs less than a walk down a tree.
                // The shorter side of the line taken moves, which keeps the order.
                m_level.assign(order + levelBegin, order + levelEnd);
                std::uint32_t *first = m_level.data();
                for (auto left = static_cast<std::uint32_t>(width); left > 0; --left) {
                    const std::uint32_t pick = m_remainders.of(draw(random), left);
                    const std::uint32_t v = first[pick];
                    const std::uint32_t after = left - 1 - pick;
                    if (pick < after) {
                        std::memmove(first + 1, first, pick * sizeof(std::uint32_t));
                        ++first;
                    } else {
                        std::memmove(first + pick, first + pick + 1, after * sizeof(std::uint32_t));
                    }
                    reach(v);
                }
            } else {
                m_remaining.reset(width);
                for (auto left = static_cast<std::uint32_t>(width); left > 0; --left)
                    reach(order[levelBegin + m_remaining.take(m_remainders.of(draw(random), left))]);
            }
            levelBegin = levelEnd;
        }
        m_reached = reached;

        // A line gains one for every line beyond it on the tree of paths: the pairs
        // that run through it. At radius R only pairs within R steps count: the
        // lines up to R steps away come first in the order, and only they pass
        // anything on. A line's own sum is read once, after all lines beyond it,
        // and cleared for the next search.
        const std::size_t slots = radii.size();
        for (std::size_t s = 0; s < slots; ++s) {
            std::size_t end = reached;
            if (radii[s] > 0 && static_cast<std::size_t>(radii[s]) < m_levelEnd.size())
                end = m_levelEnd[static_cast<std::size_t>(radii[s])];
            std::int64_t *const below = m_below.data() + std::size_t{m_lineCount} * s;
            std::int64_t *const counts = m_counts.data() + std::size_t{m_lineCount} * s;
            for (std::size_t i = end; i-- > 1;) {
                const std::uint32_t w = order[i];
                const std::int64_t beyond = below[w];
                below[w] = 0;
                counts[w] += beyond;
                below[parent[w]] += beyond + 1;
            }
            // What the source's own neighbours passed on is no pair through it.
            below[source] = 0;
        }
    }

    // Count of line v at slot s: counts()[s * lineCount + v].
    const std::vector<std::int64_t> &counts() const { return m_counts; }

private:
    std::size_t m_shortLevel;

    const Neighbours &m_graph;
    const Remainders &m_remainders;
    std::vector<std::uint32_t> m_level;
    RemainingPlaces m_remaining;
    std::vector<std::uint32_t> m_parent;
    std::vector<std::int32_t> m_depth;
    std::vector<std::uint32_t> m_order;   // the lines in the order reached, one spare
    std::size_t m_reached = 0;            // how many of them the last search reached
    std::vector<std::size_t> m_levelEnd;  // where each depth's lines end in the order
    std::uint32_t m_lineCount;
    std::vector<std::int64_t> m_below;    // slot by slot, zero between searches
    std::vector<std::int64_t> m_counts;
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
    const Remainders remainders(n);
    const BatchRunEnd end = runBatches(
        plan,
        [&](unsigned worker, std::uint32_t first, unsigned count) {
            if (!searches[worker])
                searches[worker] = std::make_unique<OnePathSearch>(graph, remainders, n, radii.size(), shortLevel);
            std::uint64_t random = skip(Seed, drawsBefore[first]);
            for (std::uint32_t s = first; s < first + count; ++s)
                searches[worker]->run(s, random, radii);
        },
        progress);
    if (end == BatchRunEnd::Stopped)
        return {};

    const std::size_t slots = radii.size();
    std::vector<std::int64_t> counts(std::size_t{n} * slots, 0);
    for (const auto &search : searches)
        if (search)
            for (std::size_t s = 0; s < slots; ++s)
                for (std::uint32_t v = 0; v < n; ++v)
                    counts[std::size_t{v} * slots + s] += search->counts()[s * n + v];
    return counts;
}

} // namespace vesk
