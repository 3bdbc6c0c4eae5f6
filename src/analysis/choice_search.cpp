#include "analysis/choice_search.h"

#include "analysis/fixed_point.h"

#include <algorithm>

namespace vesk {

namespace {

// a when pick, else b, by masks: the compiler would otherwise branch on a
// condition that is a coin toss.
inline std::int32_t picked(bool pick, std::int32_t a, std::int32_t b)
{
    const std::int32_t mask = -static_cast<std::int32_t>(pick);
    return (a & mask) | (b & ~mask);
}

// Searches on from `width` places of the order `from`, the first at `begin`, a few
// at a time: a neighbour not reached yet (level below 0) is written at the end of
// `order` and takes level `at`, and each step to a neighbour at that level is kept
// in `steps`. Whether a neighbour is new is a coin toss, so nothing branches on it:
// each one met is written either way, and kept only when new. Inlined where it is
// used: as a call it costs a few per cent.
[[gnu::always_inline]] inline void searchOn(const LevelLists &lists, const Reached *from, std::size_t begin,
                                            std::size_t width, const std::uint32_t *inOrder, Reached *tried,
                                            std::int32_t *level, std::int32_t at, Reached *order, std::size_t &reached,
                                            Reached *steps, std::size_t &kept)
{
    std::size_t orderEnd = reached, stepsEnd = kept;
    for (std::size_t t = 0; t < width; t += TakesAtOnce) {
        const std::size_t count = lists.copy(from, begin, inOrder + t, std::min(width - t, TakesAtOnce), tried);
        for (std::size_t i = 0; i < count; ++i) {
            const Reached step = tried[i];
            const std::uint32_t v = lineAt(step);
            const bool fresh = level[v] < 0;
            order[orderEnd] = step;
            orderEnd += fresh ? 1 : 0;
            level[v] = picked(fresh, at, level[v]);
            steps[stepsEnd] = step;
            stepsEnd += level[v] == at ? 1 : 0;
        }
    }
    reached = orderEnd;
    kept = stepsEnd;
}

// Over steps[begin .. end), in the order met: each step's far end adds the value
// of its near end (found in nearOrder at the step's place), or the near end adds
// the far end's.
void carryOn(const Reached *steps, std::size_t begin, std::size_t end, const Reached *nearOrder, const double *near,
             double *far)
{
    for (std::size_t e = begin; e < end; ++e)
        far[lineAt(steps[e])] += near[lineAt(nearOrder[parentPlaceOf(steps[e])])];
}

void gatherBack(const Reached *steps, std::size_t begin, std::size_t end, const Reached *nearOrder, const double *far,
                double *near)
{
    for (std::size_t e = begin; e < end; ++e)
        near[lineAt(nearOrder[parentPlaceOf(steps[e])])] += far[lineAt(steps[e])];
}

} // namespace

ChoiceRows choiceRows(const DepthGraph &graph)
{
    ChoiceRows rows;
    if (graph.itemsAreLines) {
        rows.lines = neighbourRows(graph.lineCount, graph.neighbourStart, graph.neighbours);
        rows.partSize = partSizes(rows.lines);
    } else {
        rows.linesOfItems = neighbourRows(graph.itemCount, graph.itemLineStart, graph.itemLines);
        rows.itemsOfLines = neighbourRows(graph.lineCount, graph.lineItemStart, graph.lineItems);
    }
    return rows;
}

ChoiceSearch::ChoiceSearch(const DepthGraph &graph, const ChoiceRows &rows, std::span<const int> radii, bool wide)
    : m_graph(graph)
    , m_rows(rows)
    , m_radii(radii.begin(), radii.end())
    , m_depth(graph.itemCount, -1)
    , m_paths(graph.itemCount, 0.0)
    , m_share(graph.itemCount, 0.0)
    , m_gathered(graph.itemCount, 0.0)
    , m_inOrder(std::size_t{std::max(graph.itemCount, graph.lineCount)} + 1)
    , m_totals(std::size_t{graph.itemCount} * radii.size(), 0)
{
    wide = wide && wideInstructionsThere();
    for (std::size_t i = 0; i < m_inOrder.size(); ++i)
        m_inOrder[i] = static_cast<std::uint32_t>(i);
    m_lineReached.reserve(std::size_t{graph.lineCount} + 1);
    if (graph.itemsAreLines) {
        m_lines.emplace(rows.lines, wide);
        m_steps.assign(rows.lines.next.size() + 1, 0);
        m_tried.resize(m_lines->room());
    } else {
        m_linesOfItems.emplace(rows.linesOfItems, wide);
        m_itemsOfLines.emplace(rows.itemsOfLines, wide);
        m_itemReached.reserve(std::size_t{graph.itemCount} + 1);
        m_steps.assign(graph.itemLines.size() + 1, 0);
        m_itemSteps.assign(graph.lineItems.size() + 1, 0);
        m_tried.resize(std::max(m_linesOfItems->room(), m_itemsOfLines->room()));
        m_lineLevel.assign(graph.lineCount, -1);
        m_linePaths.assign(graph.lineCount, 0.0);
        m_lineShare.assign(graph.lineCount, 0.0);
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
    for (const Reached r : m_lineReached) {
        if (m_graph.itemsAreLines) {
            m_depth[lineAt(r)] = -1;
            m_paths[lineAt(r)] = 0.0;
        } else {
            m_lineLevel[lineAt(r)] = -1;
            m_linePaths[lineAt(r)] = 0.0;
        }
    }
    for (const Reached r : m_itemReached) {
        m_depth[lineAt(r)] = -1;
        m_paths[lineAt(r)] = 0.0;
    }
    if (m_graph.itemsAreLines)
        searchLines(source);
    else
        searchItems(source);

    reached.clear();
    for (std::size_t d = 1; d + 1 < m_levelStart.size(); ++d)
        reached.push_back(static_cast<std::int64_t>(m_levelStart[d + 1] - m_levelStart[d]));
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
    std::int32_t *const depth = m_depth.data();
    double *const paths = m_paths.data();
    // Room for every line and one more, as each neighbour met is written (searchOn).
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
    const std::uint64_t partSize = m_rows.partSize[source];
    for (std::int32_t d = 0;; ++d) {
        const std::size_t levelBegin = m_levelStart[static_cast<std::size_t>(d)];
        const std::size_t width = m_levelStart[static_cast<std::size_t>(d) + 1] - levelBegin;
        m_stepStart.push_back(stepCount);
        if (levelBegin + width == partSize)
            break;
        searchOn(*m_lines, order, levelBegin, width, m_inOrder.data(), tried, depth, d + 1, order, reached, steps,
                 stepCount);
        m_levelStart.push_back(reached);
        // The paths to the next level, summed in the order the steps were met.
        carryOn(steps, m_stepStart.back(), stepCount, order, paths, paths);
    }
    m_stepStart.push_back(stepCount);
    m_lineReached.resize(reached);
}

void ChoiceSearch::shareLines(std::uint32_t radius, std::size_t slot)
{
    const Reached *const order = m_lineReached.data();
    // Targets beyond the radius, and the items past which they lie, share nothing.
    const std::size_t levels = m_levelStart.size() - 1;
    const std::size_t top = std::min<std::size_t>(radius, levels - 1);
    // Up through the levels, each line gathers what the lines a level deeper that
    // it leads to pass on per path to them, (1 + their share) / their paths, in the
    // order the steps were met; its own share is then its paths times that.
    for (std::size_t d = top; d >= 1; --d) {
        if (d < radius)
            gatherBack(m_steps.data(), m_stepStart[d], m_stepStart[d + 1], order, m_share.data(), m_gathered.data());
        settle(order, d, slot);
    }
}

void ChoiceSearch::searchItems(std::uint32_t source)
{
    std::int32_t *const depth = m_depth.data();
    double *const paths = m_paths.data();
    std::int32_t *const lineLevel = m_lineLevel.data();
    double *const linePaths = m_linePaths.data();
    // Room for every junction and line and one more, as each one met is written (searchOn).
    m_itemReached.resize(std::size_t{m_graph.itemCount} + 1);
    m_lineReached.resize(std::size_t{m_graph.lineCount} + 1);
    Reached *const order = m_itemReached.data();
    Reached *const lineOrder = m_lineReached.data();
    Reached *const toLines = m_steps.data();
    Reached *const toItems = m_itemSteps.data();
    Reached *const tried = m_tried.data();
    const std::uint32_t *const inOrder = m_inOrder.data();
    depth[source] = 0;
    paths[source] = 1.0;
    order[0] = source;
    std::size_t items = 1, lines = 0, lineSteps = 0, itemSteps = 0;
    m_levelStart.assign({0, 1});
    m_lineLevelStart.assign({0});
    m_stepStart.clear();
    m_itemStepStart.clear();
    for (std::int32_t d = 0;; ++d) {
        const std::size_t levelBegin = m_levelStart[static_cast<std::size_t>(d)];
        const std::size_t width = m_levelStart[static_cast<std::size_t>(d) + 1] - levelBegin;
        m_stepStart.push_back(lineSteps);
        m_itemStepStart.push_back(itemSteps);
        if (width == 0)
            break;
        // The level's junctions to their lines; the lines first met carry its paths on.
        const std::size_t linesBegin = lines;
        searchOn(*m_linesOfItems, order, levelBegin, width, inOrder, tried, lineLevel, d, lineOrder, lines, toLines,
                 lineSteps);
        m_lineLevelStart.push_back(lines);
        carryOn(toLines, m_stepStart.back(), lineSteps, order, paths, linePaths);
        // Those lines to their junctions, the next level.
        searchOn(*m_itemsOfLines, lineOrder, linesBegin, lines - linesBegin, inOrder, tried, depth, d + 1, order, items,
                 toItems, itemSteps);
        m_levelStart.push_back(items);
        carryOn(toItems, m_itemStepStart.back(), itemSteps, lineOrder, linePaths, paths);
    }
    // The last level is empty.
    m_levelStart.pop_back();
    m_itemReached.resize(items);
    m_lineReached.resize(lines);
}

void ChoiceSearch::shareItems(std::uint32_t radius, std::size_t slot)
{
    const Reached *const order = m_itemReached.data();
    const Reached *const lineOrder = m_lineReached.data();
    double *const lineShare = m_lineShare.data();
    const std::size_t levels = m_levelStart.size() - 1;
    const std::size_t top = std::min<std::size_t>(radius, levels - 1);
    // Up through the levels: the junctions a level deeper leave what they pass on per
    // path on the lines they were first reached by, and each junction of this level
    // gathers it from the lines first met from it, in the order met.
    for (std::size_t d = top; d >= 1; --d) {
        if (d < radius)
            gatherBack(m_itemSteps.data(), m_itemStepStart[d], m_itemStepStart[d + 1], lineOrder, m_share.data(),
                       lineShare);
        gatherBack(m_steps.data(), m_stepStart[d], m_stepStart[d + 1], order, lineShare, m_gathered.data());
        for (std::size_t place = m_lineLevelStart[d]; place < m_lineLevelStart[d + 1]; ++place)
            lineShare[lineAt(lineOrder[place])] = 0.0;
        settle(order, d, slot);
    }
}

void ChoiceSearch::settle(const Reached *order, std::size_t d, std::size_t slot)
{
    const double *const paths = m_paths.data();
    double *const perPath = m_share.data();
    double *const gathered = m_gathered.data();
    // Each item's share is its paths times what it gathered; what it passes on per
    // path is (1 + its share) / its paths.
    for (std::size_t place = m_levelStart[d]; place < m_levelStart[d + 1]; ++place) {
        const std::uint32_t w = lineAt(order[place]);
        const double share = paths[w] * gathered[w];
        gathered[w] = 0.0;
        add(w, slot, share);
        perPath[w] = (1.0 + share) / paths[w];
    }
}

} // namespace vesk
