#pragma once

#include "maps/named_column.h"
#include "state/project_state.h"

#include <vector>

namespace vesk {

// The per-line columns the program has of a drawing: "Connectivity" (how
// many other lines each line meets at the junctions found) and "Integration"
// (the normalised value of the last axial analysis, 0 for a line never
// analysed). Junction records naming a line no longer drawn are left out.
std::vector<NamedColumn> axialPlotColumns(const ProjectState &state);

} // namespace vesk
