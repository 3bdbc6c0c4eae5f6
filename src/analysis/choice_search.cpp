#include "analysis/choice_search.h"

#include "analysis/fixed_point.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace vesk {

namespace {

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

ChoiceSearch::ChoiceSearch(const DepthGraph &graph, const NeighbourRows &lines, std::span<const int> radii, bool wide)
    : m_graph(graph)
    , m_lists(lines, wide && wideInstructionsThere())
    , m_radii(radii.begin(), radii.end())
    , m_depth(graph.itemCount, -1)
    , m_paths(graph.itemCount, 0.0)
    , m_share(graph.itemCount, 0.0)
    , m_totals(std::size_t{graph.itemCount} * radii.size(), 0)
{
    if (graph.itemsAreLines) {
        m_lineReached.reserve(std::size_t{graph.lineCount} + 1);
        m_steps.assign(lines.next.size() + 1, 0);
        m_gathered.assign(graph.lineCount, 0.0);
        m_inOrder.resize(std::size_t{graph.lineCount} + 1);
        for (std::uint32_t i = 0; i <= graph.lineCount; ++i)
            m_inOrder[i] = i;
        m_tried.resize(m_lists.room());
        // A search is over once the last line of its part is reached.
        m_partSize.assign(graph.lineCount, 0);
        std::vector<std::uint32_t> part;
        for (std::uint32_t root = 0; root < graph.lineCount; ++root) {
            if (m_partSize[root] != 0)
                continue;
            part.assign(1, root);
            m_partSize[root] = 1;
            for (std::size_t head = 0; head < part.size(); ++head)
                for (std::uint32_t e = lines.start[part[head]]; e < lines.start[part[head] + 1]; ++e)
                    if (m_partSize[lines.next[e]] == 0) {
                        m_partSize[lines.next[e]] = 1;
                        part.push_back(lines.next[e]);
                    }
            for (const std::uint32_t v : part)
                m_partSize[v] = static_cast<std::uint32_t>(part.size());
        }
    } else {
        m_order.reserve(std::size_t{graph.itemCount} + 1);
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
    if (m_graph.itemsAreLines) {
        runLines(source, reached);
        return;
    }
    for (const std::uint32_t v : m_order)
        m_depth[v] = -1;
    m_order.clear();
    for (const std::uint32_t line : m_lineOrder)
        m_lineLevel[line] = -1;
    m_lineOrder.clear();
    searchItems(source);

    reached.clear();
    for (std::size_t i = 1; i < m_order.size(); ++i) {
        const auto d = static_cast<std::size_t>(m_depth[m_order[i]]);
        if (reached.size() < d)
            reached.resize(d, 0);
        ++reached[d - 1];
    }

    for (std::size_t slot = 0; slot < m_radii.size(); ++slot) {
        const std::uint32_t limit = m_radii[slot] > 0 ? static_cast<std::uint32_t>(m_radii[slot]) : UINT32_MAX;
        shareItems(limit, slot);
    }
}

void ChoiceSearch::runLines(std::uint32_t source, std::vector<std::int64_t> &reached)
{
    for (const Reached r : m_lineReached) {
        m_depth[lineAt(r)] = -1;
        m_paths[lineAt(r)] = 0.0;
    }
    searchLines(source);
    reached.clear();
    for (std::size_t d = 1; d + 1 < m_levelStart.size(); ++d)
        reached.push_back(static_cast<std::int64_t>(m_levelStart[d + 1] - m_levelStart[d]));
    for (std::size_t slot = 0; slot < m_radii.size(); ++slot)
        shareLines(m_radii[slot] > 0 ? static_cast<std::uint32_t>(m_radii[slot]) : UINT32_MAX, slot);
}

void ChoiceSearch::searchLines(std::uint32_t source)
{
    std::int32_t *const depth = m_depth.data();
    double *const paths = m_paths.data();
    // Room for every line and one more: whether a neighbour is new is a coin toss,
    // so each one met is written at the end of the order, and kept only when new;
    // likewise each step met, kept when it leads a level deeper.
    m_lineReached.resize(std::size_t{m_graph.lineCount} + 1);
    Reached *const order = m_lineReached.data();
    Reached *const steps = m_steps.data();
    Reached *const tried = m_tried.data();
    depth[source] = 0;
    paths[source] = 1.0;
    order[0] = source;
    std::size_t reached = 1, stepCount = 0;
    m_levelStart.assign({0, 1});
    m_stepStart.clear();
    // Once the part's last line is reached, no step leads deeper.
    const std::size_t partSize = m_partSize[source];
    for (std::int32_t d = 0;; ++d) {
        const std::size_t levelBegin = m_levelStart[static_cast<std::size_t>(d)];
        const std::size_t width = m_levelStart[static_cast<std::size_t>(d) + 1] - levelBegin;
        m_stepStart.push_back(stepCount);
        if (levelBegin + width == partSize)
            break;
        const std::int32_t deeper = d + 1;
        for (std::size_t t = 0; t < width; t += TakesAtOnce) {
            const std::size_t count =
                m_lists.copy(order, levelBegin, m_inOrder.data() + t, std::min(width - t, TakesAtOnce), tried);
            for (std::size_t i = 0; i < count; ++i) {
                const Reached step = tried[i];
                const std::uint32_t w = lineAt(step);
                const bool fresh = depth[w] < 0;
                order[reached] = step;
                reached += fresh ? 1 : 0;
                depth[w] = picked(fresh, deeper, depth[w]);
                steps[stepCount] = step;
                stepCount += depth[w] == deeper ? 1 : 0;
            }
        }
        m_levelStart.push_back(reached);
        // The paths to the next level, summed in the order the steps were met.
        for (std::size_t e = m_stepStart.back(); e < stepCount; ++e)
            paths[lineAt(steps[e])] += paths[lineAt(order[parentPlaceOf(steps[e])])];
    }
    m_stepStart.push_back(stepCount);
    m_lineReached.resize(reached);
}

void ChoiceSearch::shareLines(std::uint32_t radius, std::size_t slot)
{
    const Reached *const order = m_lineReached.data();
    const Reached *const steps = m_steps.data();
    const double *const paths = m_paths.data();
    double *const perPath = m_share.data();
    double *const gathered = m_gathered.data();
    // Targets beyond the radius, and the items past which they lie, share nothing.
    const std::size_t levels = m_levelStart.size() - 1;
    const std::size_t top = std::min<std::size_t>(radius, levels - 1);
    // Up through the levels, each line gathers what the lines a level deeper that
    // it leads to pass on per path to them, (1 + their share) / their paths, in the
    // order the steps were met; its own share is then its paths times that.
    for (std::size_t d = top; d >= 1; --d) {
        if (d < radius)
            for (std::size_t e = m_stepStart[d]; e < m_stepStart[d + 1]; ++e)
                gathered[lineAt(order[parentPlaceOf(steps[e])])] += perPath[lineAt(steps[e])];
        for (std::size_t place = m_levelStart[d]; place < m_levelStart[d + 1]; ++place) {
            const std::uint32_t w = lineAt(order[place]);
            const double share = paths[w] * gathered[w];
            gathered[w] = 0.0;
            add(w, slot, share);
            perPath[w] = (1.0 + share) / paths[w];
        }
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
