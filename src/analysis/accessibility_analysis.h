#pragma once

#include "analysis/depth_engine.h"
#include "state/project_state.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// The numbers of one axial or junction analysis, for the window to store and
// draw. The window shows the guard and warning messages; nothing here fails.
struct AnalysisResult {
    std::vector<std::int64_t> totals; // per item
    std::vector<float> raw; // 1/T
    std::vector<float> values; // normalised, what LineAccess/JunctionAccess receive
    std::vector<int> unconnected; // 1-based items whose total depth is 0, in order
};

// When the progress report answers Stop, every vector of the result is empty.

// Every line 1..lineCount; a line listed in unconnected crosses no other line.
AnalysisResult analyseAxialLines(int lineCount, std::span<const Junction> junctions,
                                 const DepthProgress &progress = {});

// Every junction of the table; one listed in unconnected reaches no other junction.
AnalysisResult analyseJunctions(int lineCount, std::span<const Junction> junctions, const DepthProgress &progress = {});

} // namespace vesk
