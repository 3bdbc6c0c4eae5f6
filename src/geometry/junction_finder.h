#pragma once

#include "state/project_state.h"

#include <span>
#include <vector>

namespace vesk {

// Every junction of the drawing, numbered in pair order (i ascending, then j),
// the lower line first, exactly as testing every pair with crossFloat32 gives
// them, found through a spatial index. The caller owns the lines and gets the
// junctions by value; nothing can fail (lines that cannot meet give none).
std::vector<Junction> findJunctions(std::span<const AxialLine> lines);

// The same with crossDouble, for lines read with their coordinates in double.
std::vector<Junction> findJunctionsPrecise(std::span<const PreciseLine> lines);

} // namespace vesk
