#pragma once

#include "state/project_state.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// A plain breadth-first search from one source at a time on the line-junction
// graph, kept as the reference that the fast engine must equal and as the
// baseline of the benchmarks. It reads the junction table directly (no
// renumbering, no batches) and ignores line numbers outside 1..lineCount the same
// way. Cost: items x (lines + junctions); no failure short of memory.
class PlainDepthEngine
{
public:
    PlainDepthEngine(int lineCount, std::span<const Junction> junctions);

    // Step counts from one line (0-based) to every line; -1 where unreachable,
    // 0 for the line itself.
    std::vector<std::int32_t> lineDepthsFrom(int line) const;
    // Step counts from one junction (0-based) to every junction, likewise.
    std::vector<std::int32_t> junctionDepthsFrom(int junction) const;

    std::vector<std::int64_t> axialTotals() const;
    std::vector<std::int64_t> junctionTotals() const;

private:
    int m_lineCount = 0;
    // The distinct existing lines of each junction, and the junctions of each line.
    std::vector<std::vector<int>> m_linesOfJunction;
    std::vector<std::vector<int>> m_junctionsOfLine;
};

} // namespace vesk
