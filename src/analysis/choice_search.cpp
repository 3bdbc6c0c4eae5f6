#include "analysis/choice_search.h"

#include "analysis/fixed_point.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace vesk {

namespace {

// The depth of the lines that pad the lists of neighbours: never new, never a level.
constexpr std::int32_t PaddingDepth = std::numeric_limits<std::int32_t>::max();

// value when keep, else 0, and a when pick, else b, by masks: the compiler would
// otherwise branch on conditions that are coin tosses.
inline double keptIf(bool keep, double value)
{
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) & (std::uint64_t{0} - keep));
}

inline std::int32_t picked(bool pick, std::int32_t a, std::int32_t b)
{
    const std::int32_t mask = -static_cast<std::int32_t>(pick);
    return (a & mask) | (b & ~mask);
}

} // namespace

ChoiceSearch::ChoiceSearch(const DepthGraph &graph, const NeighbourGroups &lines, std::span<const int> radii)
    : m_graph(graph)
    , m_lines(lines)
    , m_radii(radii.begin(), radii.end())
    , m_depth(std::size_t{graph.itemCount} + NeighbourGroup, -1)
    , m_paths(std::size_t{graph.itemCount} + NeighbourGroup, 0.0)
    , m_share(std::size_t{graph.itemCount} + NeighbourGroup, 0.0)
    , m_totals(std::size_t{graph.itemCount} * radii.size(), 0)
{
    m_order.reserve(std::size_t{graph.itemCount} + 1);
    std::fill(m_depth.begin() + graph.itemCount, m_depth.end(), PaddingDepth);
    if (!graph.itemsAreLines) {
        m_lineLevel.assign(graph.lineCount, -1);
        m_linePaths.assign(graph.lineCount, 0.0);
        m_lineShare.assign(graph.lineCount, 0.0);
        m_lineOrder.reserve(graph.lineCount);
    }
}

double ChoiceSearch::value(Wide total)
{
    return static_cast<double>(total) / FixedPointOne;
}

void ChoiceSearch::add(std::uint32_t item, std::size_t slot, double share)
{
    // Shares are never negative.
    m_totals[std::size_t{item} * m_radii.size() + slot] += toFixedPoint(share);
}

void ChoiceSearch::run(std::uint32_t source, std::vector<std::int64_t> &reached)
{
    for (const std::uint32_t v : m_order)
        m_depth[v] = -1;
    m_order.clear();
    if (m_graph.itemsAreLines) {
        searchLines(source);
    } else {
        for (const std::uint32_t line : m_lineOrder)
            m_lineLevel[line] = -1;
        m_lineOrder.clear();
        searchItems(source);
    }

    reached.clear();
    for (std::size_t i = 1; i < m_order.size(); ++i) {
        const auto d = static_cast<std::size_t>(m_depth[m_order[i]]);
        if (reached.size() < d)
            reached.resize(d, 0);
        ++reached[d - 1];
    }

    for (std::size_t slot = 0; slot < m_radii.size(); ++slot) {
        const std::uint32_t limit = m_radii[slot] > 0 ? static_cast<std::uint32_t>(m_radii[slot]) : UINT32_MAX;
        if (m_graph.itemsAreLines)
            shareLines(limit, slot);
        else
            shareItems(limit, slot);
    }
}

void ChoiceSearch::searchLines(std::uint32_t source)
{
    const std::uint32_t *const start = m_lines.start.data();
    const std::uint32_t *const next = m_lines.next.data();
    std::int32_t *const depth = m_depth.data();
    double *const pathsTo = m_paths.data();
    // Room for every line and one more: whether a neighbour is new is a coin toss,
    // so each one met is written at the end of the order, and kept only when new.
    m_order.resize(std::size_t{m_graph.itemCount} + 1);
    std::uint32_t *const order = m_order.data();
    depth[source] = 0;
    pathsTo[source] = 1.0;
    order[0] = source;
    std::size_t reached = 1;
    for (std::size_t head = 0; head < reached; ++head) {
        const std::uint32_t v = order[head];
        const std::int32_t d = depth[v] + 1;
        const double paths = pathsTo[v];
        for (std::uint32_t e = start[v]; e < start[v + 1]; e += NeighbourGroup)
            for (std::uint32_t k = 0; k < NeighbourGroup; ++k) {
                const std::uint32_t w = next[e + k];
                const bool fresh = depth[w] < 0;
                order[reached] = w;
                reached += fresh ? 1 : 0;
                depth[w] = picked(fresh, d, depth[w]);
                pathsTo[w] = keptIf(!fresh, pathsTo[w]) + keptIf(depth[w] == d, paths);
            }
    }
    m_order.resize(reached);
}

void ChoiceSearch::shareLines(std::uint32_t radius, std::size_t slot)
{
    const std::uint32_t *const start = m_lines.start.data();
    const std::uint32_t *const next = m_lines.next.data();
    const std::int32_t *const depth = m_depth.data();
    const double *const pathsTo = m_paths.data();
    double *const perPath = m_share.data();
    // Targets beyond the radius, and the items past which they lie, share nothing.
    std::size_t end = m_order.size();
    while (end > 1 && static_cast<std::uint32_t>(depth[m_order[end - 1]]) > radius)
        --end;
    // Backwards through the levels, each item gathers what its successors pass on
    // per path to them, (1 + their share) / their paths: reading the successors
    // costs less than adding into the predecessors. Whether an item passes anything
    // on is a coin toss, so a share of nothing is added too.
    for (std::size_t i = end; i-- > 1;) {
        const std::uint32_t w = m_order[i];
        const std::int32_t below = depth[w] + 1;
        double gathered = 0.0;
        if (static_cast<std::uint32_t>(below) <= radius)
            for (std::uint32_t e = start[w]; e < start[w + 1]; e += NeighbourGroup)
                for (std::uint32_t k = 0; k < NeighbourGroup; ++k)
                    gathered += keptIf(depth[next[e + k]] == below, perPath[next[e + k]]);
        const double share = pathsTo[w] * gathered;
        add(w, slot, share);
        perPath[w] = (1.0 + share) / pathsTo[w];
    }
}

void ChoiceSearch::searchItems(std::uint32_t source)
{
    const DepthGraph &g = m_graph;
    const std::uint32_t *const itemLineStart = g.itemLineStart.data();
    const std::uint32_t *const itemLines = g.itemLines.data();
    const std::uint32_t *const lineItemStart = g.lineItemStart.data();
    const std::uint32_t *const lineItems = g.lineItems.data();
    std::int32_t *const depth = m_depth.data();
    double *const paths = m_paths.data();
    std::int32_t *const lineLevel = m_lineLevel.data();
    double *const linePaths = m_linePaths.data();
    // Room for every item and line and one more: whether one is new is a coin
    // toss, so each one met is written at the end of its order, and kept only
    // when new; nothing branches on it, nor on the level it lies at.
    m_order.resize(std::size_t{g.itemCount} + 1);
    m_lineOrder.resize(std::size_t{g.lineCount} + 1);
    std::uint32_t *const order = m_order.data();
    std::uint32_t *const lineOrder = m_lineOrder.data();
    depth[source] = 0;
    paths[source] = 1.0;
    order[0] = source;
    std::size_t items = 1, lines = 0;
    std::size_t levelBegin = 0;
    for (std::int32_t d = 0; levelBegin < items; ++d) {
        const std::size_t levelEnd = items;
        // The lines first met from this level carry its paths on.
        const std::size_t linesBegin = lines;
        for (std::size_t i = levelBegin; i < levelEnd; ++i) {
            const std::uint32_t k = order[i];
            const double pathsToK = paths[k];
            for (std::uint32_t e = itemLineStart[k]; e < itemLineStart[k + 1]; ++e) {
                const std::uint32_t line = itemLines[e];
                const bool fresh = lineLevel[line] < 0;
                lineOrder[lines] = line;
                lines += fresh ? 1 : 0;
                lineLevel[line] = picked(fresh, d, lineLevel[line]);
                linePaths[line] = keptIf(!fresh, linePaths[line]) + keptIf(lineLevel[line] == d, pathsToK);
            }
        }
        for (std::size_t l = linesBegin; l < lines; ++l) {
            const std::uint32_t line = lineOrder[l];
            const double pathsOn = linePaths[line];
            for (std::uint32_t e = lineItemStart[line]; e < lineItemStart[line + 1]; ++e) {
                const std::uint32_t k = lineItems[e];
                const bool fresh = depth[k] < 0;
                order[items] = k;
                items += fresh ? 1 : 0;
                depth[k] = picked(fresh, d + 1, depth[k]);
                paths[k] = keptIf(!fresh, paths[k]) + keptIf(depth[k] == d + 1, pathsOn);
            }
        }
        levelBegin = levelEnd;
    }
    m_order.resize(items);
    m_lineOrder.resize(lines);
}

void ChoiceSearch::shareItems(std::uint32_t radius, std::size_t slot)
{
    const DepthGraph &g = m_graph;
    const std::uint32_t *const itemLineStart = g.itemLineStart.data();
    const std::uint32_t *const itemLines = g.itemLines.data();
    const std::int32_t *const depth = m_depth.data();
    const double *const paths = m_paths.data();
    const std::int32_t *const lineLevel = m_lineLevel.data();
    double *const lineShare = m_lineShare.data();
    for (const std::uint32_t line : m_lineOrder)
        lineShare[line] = 0.0;
    std::size_t end = m_order.size();
    while (end > 1 && static_cast<std::uint32_t>(depth[m_order[end - 1]]) > radius)
        --end;
    // Backwards through the levels: an item first gathers what the deeper items left
    // on the lines it reached them by, then leaves its own share on the lines it was
    // reached by. Which of its lines lie a level up or down is a coin toss, so both
    // steps add nothing rather than branch.
    for (std::size_t i = end; i-- > 1;) {
        const std::uint32_t w = m_order[i];
        const std::int32_t d = depth[w];
        double gathered = 0.0;
        for (std::uint32_t e = itemLineStart[w]; e < itemLineStart[w + 1]; ++e) {
            const std::uint32_t line = itemLines[e];
            gathered += keptIf(lineLevel[line] == d, lineShare[line]);
        }
        const double share = paths[w] * gathered;
        add(w, slot, share);
        if (d == 1)
            continue;
        const double perPath = (1.0 + share) / paths[w];
        for (std::uint32_t e = itemLineStart[w]; e < itemLineStart[w + 1]; ++e) {
            const std::uint32_t line = itemLines[e];
            lineShare[line] += keptIf(lineLevel[line] == d - 1, perPath);
        }
    }
}

} // namespace vesk
