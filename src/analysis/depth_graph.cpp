#include "analysis/depth_graph.h"

#include "analysis/curve_order.h"
#include "analysis/line_index.h"
#include "analysis/multi_source_search.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace vesk {

namespace {

constexpr std::uint32_t None = UINT32_MAX;

// The distinct lines of a junction that exist, as 0-based indices.
struct JunctionLines {
    std::uint32_t count = 0;
    std::array<std::uint32_t, 2> line{};
};

std::vector<JunctionLines> junctionLines(int lineCount, std::span<const Junction> junctions)
{
    std::vector<JunctionLines> result(junctions.size());
    for (std::size_t k = 0; k < junctions.size(); ++k) {
        const int a = lineIndexOf(junctions[k].firstLine, lineCount);
        const int b = lineIndexOf(junctions[k].secondLine, lineCount);
        JunctionLines &lines = result[k];
        if (a >= 0)
            lines.line[lines.count++] = static_cast<std::uint32_t>(a);
        if (b >= 0 && b != a)
            lines.line[lines.count++] = static_cast<std::uint32_t>(b);
    }
    return result;
}

// Turns per-row counts (shifted by one: counts[r + 1] for row r) into row starts.
void countsToStarts(std::vector<std::uint32_t> &counts)
{
    std::partial_sum(counts.begin(), counts.end(), counts.begin());
}

// The line graph in the caller's numbering: for each line, the lines it shares a
// junction with (repeats possible).
void lineRows(std::uint32_t lineCount, const std::vector<JunctionLines> &jl, std::vector<std::uint32_t> &start,
              std::vector<std::uint32_t> &adjacent)
{
    start.assign(std::size_t{lineCount} + 1, 0);
    for (const JunctionLines &j : jl)
        if (j.count == 2) {
            ++start[j.line[0] + 1];
            ++start[j.line[1] + 1];
        }
    countsToStarts(start);
    adjacent.resize(start.back());
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (const JunctionLines &j : jl)
        if (j.count == 2) {
            adjacent[fill[j.line[0]]++] = j.line[1];
            adjacent[fill[j.line[1]]++] = j.line[0];
        }
}

// Steps from the nearest of the given lines to every line (None where unreachable).
std::vector<std::uint32_t> stepsFrom(std::uint32_t lineCount, const std::vector<std::uint32_t> &origins,
                                     const std::vector<std::uint32_t> &start,
                                     const std::vector<std::uint32_t> &adjacent)
{
    std::vector<std::uint32_t> steps(lineCount, None);
    std::vector<std::uint32_t> queue;
    queue.reserve(lineCount);
    for (const std::uint32_t v : origins) {
        steps[v] = 0;
        queue.push_back(v);
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::uint32_t v = queue[head];
        for (std::uint32_t e = start[v]; e < start[v + 1]; ++e)
            if (steps[adjacent[e]] == None) {
                steps[adjacent[e]] = steps[v] + 1;
                queue.push_back(adjacent[e]);
            }
    }
    return steps;
}

// The lines in breadth-first order: one group of connected lines after another,
// each group started from its lowest line and ordered by steps from there. Within
// one step count, lines are ordered by their steps from two landmarks, the line
// farthest from the start and the line farthest from both, so that lines next to
// each other in the order lie on the same stretch of the search wave and their
// steps to every other line differ little: a batch of 64 sources then reaches
// most lines within one or two steps of each other.
std::vector<std::uint32_t> searchOrder(std::uint32_t lineCount, const std::vector<std::uint32_t> &start,
                                       const std::vector<std::uint32_t> &adjacent)
{
    std::vector<std::uint32_t> order;
    order.reserve(lineCount);
    std::vector<std::uint32_t> group(lineCount, None), fromStart(lineCount, 0);
    std::vector<std::uint32_t> groupBegin, farthest;
    for (std::uint32_t root = 0; root < lineCount; ++root) {
        if (group[root] != None)
            continue;
        const auto g = static_cast<std::uint32_t>(groupBegin.size());
        groupBegin.push_back(static_cast<std::uint32_t>(order.size()));
        std::size_t head = order.size();
        group[root] = g;
        order.push_back(root);
        for (; head < order.size(); ++head) {
            const std::uint32_t v = order[head];
            for (std::uint32_t e = start[v]; e < start[v + 1]; ++e)
                if (group[adjacent[e]] == None) {
                    group[adjacent[e]] = g;
                    fromStart[adjacent[e]] = fromStart[v] + 1;
                    order.push_back(adjacent[e]);
                }
        }
        farthest.push_back(order.back());
    }
    groupBegin.push_back(lineCount);

    const std::vector<std::uint32_t> fromFirst = stepsFrom(lineCount, farthest, start, adjacent);
    std::vector<std::uint32_t> second(farthest.size()), secondSteps(farthest.size(), 0);
    for (std::uint32_t g = 0; g + 1 < groupBegin.size(); ++g)
        second[g] = order[groupBegin[g]];
    for (std::uint32_t v = 0; v < lineCount; ++v) {
        const std::uint32_t nearer = std::min(fromStart[v], fromFirst[v]);
        if (nearer > secondSteps[group[v]]) {
            secondSteps[group[v]] = nearer;
            second[group[v]] = v;
        }
    }
    const std::vector<std::uint32_t> fromSecond = stepsFrom(lineCount, second, start, adjacent);

    std::vector<std::uint32_t> met(lineCount);
    for (std::uint32_t i = 0; i < lineCount; ++i)
        met[order[i]] = i;
    const auto key = [&](std::uint32_t v) {
        return std::array<std::uint32_t, 4>{fromStart[v], fromFirst[v], fromSecond[v], met[v]};
    };
    for (std::size_t g = 0; g + 1 < groupBegin.size(); ++g)
        std::sort(order.begin() + groupBegin[g], order.begin() + groupBegin[g + 1],
                  [&](std::uint32_t x, std::uint32_t y) { return key(x) < key(y); });
    return order;
}

// Fills the line part of the graph with the lines in the given order; returns the
// search number of every line.
std::vector<std::uint32_t> fillLines(DepthGraph &g, std::uint32_t lineCount, const std::vector<std::uint32_t> &start,
                                     const std::vector<std::uint32_t> &adjacent,
                                     const std::vector<std::uint32_t> &lineOrder)
{
    std::vector<std::uint32_t> newLineOf(lineCount);
    for (std::uint32_t i = 0; i < lineCount; ++i)
        newLineOf[lineOrder[i]] = i;

    g.lineCount = lineCount;
    g.neighbourStart.assign(std::size_t{lineCount} + 1, 0);
    g.neighbours.clear();
    g.neighbours.reserve(adjacent.size());
    for (std::uint32_t v = 0; v < lineCount; ++v) {
        const std::uint32_t old = lineOrder[v];
        const auto first = static_cast<std::ptrdiff_t>(g.neighbours.size());
        for (std::uint32_t e = start[old]; e < start[old + 1]; ++e)
            g.neighbours.push_back(newLineOf[adjacent[e]]);
        std::sort(g.neighbours.begin() + first, g.neighbours.end());
        g.neighbours.erase(std::unique(g.neighbours.begin() + first, g.neighbours.end()), g.neighbours.end());
        g.neighbourStart[v + 1] = static_cast<std::uint32_t>(g.neighbours.size());
    }
    g.neighbours.shrink_to_fit();
    return newLineOf;
}

// Counts the lines a search's waves pass, one per line and step.
struct WaveCounter {
    std::uint64_t lines = 0;
    void reached(std::uint32_t, std::uint64_t, std::uint32_t) { ++lines; }
    void depthDone(std::uint32_t) { }
};

// The work of a few batches of sources spread through the order: how many lines
// their waves pass, step by step. The fewer, the more the 64 searches of a batch
// move together.
std::uint64_t sampledWork(const DepthGraph &lines)
{
    constexpr std::uint32_t Samples = 8;
    const std::uint32_t batches = (lines.lineCount + 63) / 64;
    MultiSourceSearch search(lines);
    WaveCounter counter;
    for (std::uint32_t k = 0; k < Samples; ++k) {
        const std::uint32_t first =
            static_cast<std::uint32_t>((2 * k + 1) * std::uint64_t{batches} / (2 * Samples)) * 64;
        if (first < lines.lineCount)
            search.run(first, std::min(64u, lines.lineCount - first), counter);
    }
    return counter.lines;
}

// Fills the line part of the graph; returns the search number of every line. On
// a map of placeOrderFrom lines or more whose junctions are placed, the lines go
// in whichever of the breadth-first order and the order along the map
// (curve_order.h) makes a sample of batches pass fewer lines: the first suits
// maps of even, grid-like blocks, the second maps of lines of very mixed lengths.
std::vector<std::uint32_t> buildLines(DepthGraph &g, std::uint32_t lineCount, std::span<const Junction> junctions,
                                      const std::vector<JunctionLines> &jl, std::uint32_t placeOrderFrom,
                                      std::vector<std::uint32_t> &lineOrder)
{
    std::vector<std::uint32_t> start, adjacent;
    lineRows(lineCount, jl, start, adjacent);
    lineOrder = searchOrder(lineCount, start, adjacent);
    std::vector<std::uint32_t> newLineOf = fillLines(g, lineCount, start, adjacent, lineOrder);
    if (lineCount == 0 || lineCount < placeOrderFrom)
        return newLineOf;
    std::vector<std::uint32_t> alongMap = curveOrder(lineCount, junctions);
    if (alongMap.empty())
        return newLineOf;
    DepthGraph trial;
    std::vector<std::uint32_t> trialLineOf = fillLines(trial, lineCount, start, adjacent, alongMap);
    if (sampledWork(trial) < sampledWork(g)) {
        g.neighbourStart = std::move(trial.neighbourStart);
        g.neighbours = std::move(trial.neighbours);
        lineOrder = std::move(alongMap);
        newLineOf = std::move(trialLineOf);
    }
    return newLineOf;
}

} // namespace

DepthGraph axialDepthGraph(int lineCount, std::span<const Junction> junctions, std::uint32_t placeOrderFrom)
{
    const auto n = static_cast<std::uint32_t>(std::max(lineCount, 0));
    const std::vector<JunctionLines> jl = junctionLines(static_cast<int>(n), junctions);
    DepthGraph g;
    buildLines(g, n, junctions, jl, placeOrderFrom, g.originalItem);
    g.itemsAreLines = true;
    g.itemCount = n;
    g.hasConnector.assign(n, 0);
    for (const JunctionLines &j : jl)
        for (std::uint32_t i = 0; i < j.count; ++i)
            g.hasConnector[j.line[i]] = 1;
    return g;
}

DepthGraph junctionDepthGraph(int lineCount, std::span<const Junction> junctions, std::uint32_t placeOrderFrom)
{
    const auto n = static_cast<std::uint32_t>(std::max(lineCount, 0));
    std::vector<JunctionLines> jl = junctionLines(static_cast<int>(n), junctions);
    DepthGraph g;
    std::vector<std::uint32_t> lineOrder;
    const std::vector<std::uint32_t> newLineOf = buildLines(g, n, junctions, jl, placeOrderFrom, lineOrder);
    const auto items = static_cast<std::uint32_t>(jl.size());
    g.itemsAreLines = false;
    g.itemCount = items;

    // Junctions in search numbering, their lines too.
    for (JunctionLines &j : jl) {
        for (std::uint32_t i = 0; i < j.count; ++i)
            j.line[i] = newLineOf[j.line[i]];
        if (j.count == 2 && j.line[1] < j.line[0])
            std::swap(j.line[0], j.line[1]);
    }
    // Junctions follow their first line in the search order, so that the 64
    // junctions of a batch sit on a few neighbouring lines; junctions on no line
    // come last.
    g.originalItem.resize(items);
    std::iota(g.originalItem.begin(), g.originalItem.end(), 0u);
    const auto key = [&](std::uint32_t k) {
        const JunctionLines &j = jl[k];
        return std::array<std::uint32_t, 3>{j.count > 0 ? j.line[0] : None, j.count > 1 ? j.line[1] : None, k};
    };
    std::sort(g.originalItem.begin(), g.originalItem.end(),
              [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });

    g.hasConnector.assign(items, 0);
    g.itemLineStart.assign(std::size_t{items} + 1, 0);
    g.lineItemStart.assign(std::size_t{n} + 1, 0);
    for (std::uint32_t k = 0; k < items; ++k) {
        const JunctionLines &j = jl[g.originalItem[k]];
        g.hasConnector[g.originalItem[k]] = j.count > 0 ? 1 : 0;
        g.itemLineStart[k + 1] = g.itemLineStart[k] + j.count;
        for (std::uint32_t i = 0; i < j.count; ++i)
            ++g.lineItemStart[j.line[i] + 1];
    }
    countsToStarts(g.lineItemStart);
    g.itemLines.resize(g.itemLineStart.back());
    g.lineItems.resize(g.lineItemStart.back());
    std::vector<std::uint32_t> fill(g.lineItemStart.begin(), g.lineItemStart.end() - 1);
    for (std::uint32_t k = 0; k < items; ++k) {
        const JunctionLines &j = jl[g.originalItem[k]];
        for (std::uint32_t i = 0; i < j.count; ++i) {
            g.itemLines[g.itemLineStart[k] + i] = j.line[i];
            g.lineItems[fill[j.line[i]]++] = k; // rising k: each line's junctions come sorted
        }
    }
    return g;
}

} // namespace vesk
