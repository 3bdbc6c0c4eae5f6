/*
 * Turns the junction table into rows for buildItemGraph: a start array of offsets beside one flat
 * items array, where row r runs from start[r] up to start[r + 1]. The axial graph has a row per
 * junction holding its lines; the junction graph has a row per line holding its junctions, so it
 * counts before it fills.
 */
#include "analysis/analysis_graphs.h"

#include "analysis/line_index.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace vesk {

namespace {

// The distinct lines of a junction that exist (0, 1 or 2 of them), as indices.
int linesOf(const Junction &j, int lineCount, std::array<std::uint32_t, 2> &out)
{
    const int a = lineIndexOf(j.firstLine, lineCount);
    const int b = lineIndexOf(j.secondLine, lineCount);
    int n = 0;
    if (a >= 0)
        out[n++] = static_cast<std::uint32_t>(a);
    if (b >= 0 && b != a)
        out[n++] = static_cast<std::uint32_t>(b);
    return n;
}

} // namespace

ItemGraph axialItemGraph(int lineCount, std::span<const Junction> junctions)
{
    const int n = std::max(lineCount, 0);
    std::vector<std::uint32_t> start, items;
    start.reserve(junctions.size() + 1);
    items.reserve(2 * junctions.size());
    start.push_back(0);
    std::array<std::uint32_t, 2> lines{};
    for (const Junction &j : junctions) {
        const int count = linesOf(j, n, lines);
        items.insert(items.end(), lines.begin(), lines.begin() + count);
        // A junction without existing lines still pushes an offset, giving an empty row.
        start.push_back(static_cast<std::uint32_t>(items.size()));
    }
    return buildItemGraph(static_cast<std::uint32_t>(n), start, items);
}

ItemGraph junctionItemGraph(int lineCount, std::span<const Junction> junctions)
{
    const int n = std::max(lineCount, 0);
    // Line index i is counted at i + 1 so that the running sum yields row starts: junctions (1, 2)
    // and (2, 2) over two lines count {0, 1, 2}, which becomes {0, 1, 3}.
    std::vector<std::uint32_t> count(static_cast<std::size_t>(n) + 1, 0);
    std::array<std::uint32_t, 2> lines{};
    for (const Junction &j : junctions) {
        const int k = linesOf(j, n, lines);
        for (int i = 0; i < k; ++i)
            ++count[lines[i] + 1];
    }
    // count becomes the row starts; each line lists its junctions in junction order.
    for (std::size_t i = 1; i < count.size(); ++i)
        count[i] += count[i - 1];
    std::vector<std::uint32_t> items(count.back());
    // Separate write positions, because count must keep the row starts for buildItemGraph.
    std::vector<std::uint32_t> fill(count.begin(), count.end() - 1);
    for (std::size_t k = 0; k < junctions.size(); ++k) {
        const int m = linesOf(junctions[k], n, lines);
        for (int i = 0; i < m; ++i)
            items[fill[lines[i]]++] = static_cast<std::uint32_t>(k);
    }
    return buildItemGraph(static_cast<std::uint32_t>(junctions.size()), count, items);
}

} // namespace vesk
