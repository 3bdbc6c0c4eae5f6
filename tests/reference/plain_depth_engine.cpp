/*
 * Computes depths by a breadth-first search from one source at a time over two adjacency lists,
 * lines per junction and junctions per line. The constructor fills both lists together and the
 * const searches only read them. The totals run one search per item and sum its depths, so the
 * searches need no order of calls.
 */
#include "plain_depth_engine.h"

#include "analysis/line_index.h"

#include <algorithm>
#include <deque>

namespace vesk {

namespace {

// Only positive depths count, so the source (0) and unreachable items (-1) add nothing: {0, 1, 2,
// -1} gives 3. The sum is 64 bits wide because many 32-bit depths are added.
std::int64_t totalOf(const std::vector<std::int32_t> &depths)
{
    std::int64_t total = 0;
    for (const std::int32_t d : depths)
        if (d > 0)
            total += d;
    return total;
}

} // namespace

// A negative lineCount becomes 0 before it is used as a vector size, where it would turn into a
// huge unsigned number. m_lineCount has to be initialised before m_junctionsOfLine, which is sized
// from it.
PlainDepthEngine::PlainDepthEngine(int lineCount, std::span<const Junction> junctions)
    : m_lineCount(std::max(lineCount, 0))
    , m_linesOfJunction(junctions.size())
    , m_junctionsOfLine(static_cast<std::size_t>(m_lineCount))
{
    for (std::size_t k = 0; k < junctions.size(); ++k) {
        const int a = lineIndexOf(junctions[k].firstLine, m_lineCount);
        const int b = lineIndexOf(junctions[k].secondLine, m_lineCount);
        for (const int line : {a, b}) {
            // A junction that names the same line twice lists it once. One with no usable line
            // keeps an empty list, so k still matches its place in the input table.
            std::vector<int> &lines = m_linesOfJunction[k];
            if (line < 0 || std::find(lines.begin(), lines.end(), line) != lines.end())
                continue;
            lines.push_back(line);
            m_junctionsOfLine[static_cast<std::size_t>(line)].push_back(static_cast<int>(k));
        }
    }
}

// The line must lie in 0..lineCount-1, since it indexes depth unchecked.
std::vector<std::int32_t> PlainDepthEngine::lineDepthsFrom(int line) const
{
    std::vector<std::int32_t> depth(static_cast<std::size_t>(m_lineCount), -1);
    std::deque<int> queue{line};
    depth[static_cast<std::size_t>(line)] = 0;
    while (!queue.empty()) {
        const int u = queue.front();
        queue.pop_front();
        for (const int k : m_junctionsOfLine[static_cast<std::size_t>(u)])
            for (const int w : m_linesOfJunction[static_cast<std::size_t>(k)])
                if (depth[static_cast<std::size_t>(w)] < 0) {
                    // The depth is set when an item is queued, not when it is taken out, so each
                    // line enters the queue once. This also skips u itself, which is on its own
                    // junctions.
                    depth[static_cast<std::size_t>(w)] = depth[static_cast<std::size_t>(u)] + 1;
                    queue.push_back(w);
                }
    }
    return depth;
}

std::vector<std::int32_t> PlainDepthEngine::junctionDepthsFrom(int junction) const
{
    std::vector<std::int32_t> depth(m_linesOfJunction.size(), -1);
    // A line is walked along once per search, from the first junction that reaches it.
    std::vector<char> lineWalked(static_cast<std::size_t>(m_lineCount), 0);
    std::deque<int> queue{junction};
    depth[static_cast<std::size_t>(junction)] = 0;
    while (!queue.empty()) {
        const int u = queue.front();
        queue.pop_front();
        for (const int line : m_linesOfJunction[static_cast<std::size_t>(u)]) {
            if (lineWalked[static_cast<std::size_t>(line)])
                continue;
            // Marking the line loses nothing: this one walk leaves every junction on it with a
            // depth, so a second walk could add none.
            lineWalked[static_cast<std::size_t>(line)] = 1;
            for (const int w : m_junctionsOfLine[static_cast<std::size_t>(line)])
                if (depth[static_cast<std::size_t>(w)] < 0) {
                    depth[static_cast<std::size_t>(w)] = depth[static_cast<std::size_t>(u)] + 1;
                    queue.push_back(w);
                }
        }
    }
    return depth;
}

std::vector<std::int64_t> PlainDepthEngine::axialTotals() const
{
    std::vector<std::int64_t> totals(static_cast<std::size_t>(m_lineCount));
    for (int i = 0; i < m_lineCount; ++i)
        totals[static_cast<std::size_t>(i)] = totalOf(lineDepthsFrom(i));
    return totals;
}

// A junction without any line reaches nothing and totals 0.
std::vector<std::int64_t> PlainDepthEngine::junctionTotals() const
{
    std::vector<std::int64_t> totals(m_linesOfJunction.size());
    for (std::size_t k = 0; k < totals.size(); ++k)
        totals[k] = totalOf(junctionDepthsFrom(static_cast<int>(k)));
    return totals;
}

} // namespace vesk
