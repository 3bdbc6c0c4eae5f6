#pragma once

#include "analysis/depth_graph.h"
#include "analysis/level_lists.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vesk {

// Choice (betweenness) by Brandes' accumulation ("A faster algorithm for
// betweenness centrality", J. Math. Sociol. 25(2), 2001), one source at a time:
// a breadth-first search keeps the steps that lead a level deeper and counts the
// shortest paths to every item over them, then a pass back up the levels over the
// same steps shares each pair's one unit among the items between them in
// proportion to the shortest paths through each. Pairs are ordered (source to
// target and back both count); a source and its targets get nothing for their own
// pairs. For junctions, paths run junction - line - junction and count once per line.
//
// At radius R only pairs at most R steps apart count. The shares of all sources are
// added in fixed point (2^-64 units, 128 bits), so the totals do not depend on the
// order in which sources are added or on how they are shared among threads.
//
// What every thread's search reads, made once per run: for the axial analysis the
// lines' neighbours and the size of each line's connected part; for the junction
// analysis the lines of each junction and the junctions of each line. The lists
// have room to spare for their copies (level_lists.h).
struct ChoiceRows {
    NeighbourRows lines;
    std::vector<std::uint64_t> partSize;
    NeighbourRows linesOfItems, itemsOfLines;
};

ChoiceRows choiceRows(const DepthGraph &graph);

// One object per thread; it owns its working arrays (linear in lines plus items)
// and its totals. Nothing fails short of memory.
class ChoiceSearch
{
public:
    __extension__ typedef unsigned __int128 Wide;

    // radii: the step limits, 0 for radius n. rows: choiceRows(graph). wide: with
    // the 256-bit instructions, where the processor has them.
    ChoiceSearch(const DepthGraph &graph, const ChoiceRows &rows, std::span<const int> radii, bool wide = true);

    // Searches from one item (search numbering): adds its shares to the totals and
    // leaves in reached[d - 1] how many items it reaches first at d steps.
    void run(std::uint32_t source, std::vector<std::int64_t> &reached);

    // The totals so far, item by item (search numbering), radius by radius.
    const std::vector<Wide> &totals() const { return m_totals; }

    // A total as a number.
    static double value(Wide total);

private:
    void searchLines(std::uint32_t source);
    void searchItems(std::uint32_t source);
    void shareLines(std::uint32_t radius, std::size_t slot);
    void shareItems(std::uint32_t radius, std::size_t slot);
    // The shares of the items of level d (in order), once they have gathered.
    void settle(const Reached *order, std::size_t d, std::size_t slot);
    void add(std::uint32_t item, std::size_t slot, double share);

    const DepthGraph &m_graph;
    const ChoiceRows &m_rows;
    std::optional<LevelLists> m_lines, m_linesOfItems, m_itemsOfLines;
    std::vector<int> m_radii;
    std::vector<std::int32_t> m_depth; // by item; -1 not reached
    std::vector<double> m_paths; // shortest paths from the source, by item
    std::vector<double> m_share; // what each item passes on per path: (1 + its share) / its paths
    // The lines in the order reached, each with the place in its order of the item it
    // was first reached from (a line, or for junctions a junction); where each level's
    // items begin in their order, and end (one more); the steps to a line a level on
    // (for junctions, from a junction to a line first met from its level), in the
    // order met, and where each level's steps begin and end; what the deeper items
    // pass on, gathered by item; a few takes' lists of neighbours.
    std::vector<Reached> m_lineReached;
    std::vector<std::size_t> m_levelStart;
    std::vector<Reached> m_steps;
    std::vector<std::size_t> m_stepStart;
    std::vector<double> m_gathered;
    std::vector<std::uint32_t> m_inOrder; // 0, 1, 2, ...: a level taken in order
    std::vector<Reached> m_tried;
    // Junction search: the junctions in the order reached, each with the place of the
    // line it was first reached from; where the lines first met from each level begin
    // in the lines' order; the steps from a line to a junction a level deeper, in the
    // order met, and where each level's begin; by line, the depth of the junctions it
    // was first met from, its paths and what it passes on.
    std::vector<Reached> m_itemReached;
    std::vector<std::size_t> m_lineLevelStart;
    std::vector<Reached> m_itemSteps;
    std::vector<std::size_t> m_itemStepStart;
    std::vector<std::int32_t> m_lineLevel;
    std::vector<double> m_linePaths;
    std::vector<double> m_lineShare;
    std::vector<Wide> m_totals; // item * radii + radius slot
};

} // namespace vesk
