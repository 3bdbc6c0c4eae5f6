#pragma once

#include "state/project_state.h"

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace vesk {

// Called now and then, on the calling thread, with the share of the work done,
// expressed in lines (done of total, total being the number of lines); the last
// call reports done == total. May be empty.
using JunctionProgress = std::function<void(std::size_t done, std::size_t total)>;

// Every junction of the drawing, numbered in pair order (i ascending, then j),
// the lower line first, exactly as testing every pair with crossFloat32 gives
// them, found through a spatial index. Lines that run in the same direction as
// the test works it out (copies of one line, or parallel lines) never meet, so
// where many crowd one part of the map they are kept apart without a test each:
// a hundred thousand copies of one line take no pair test. The caller owns the
// lines and gets the junctions by value; nothing can fail (lines that cannot
// meet give none).
std::vector<Junction> findJunctions(std::span<const AxialLine> lines, const JunctionProgress &progress = {});

// The same with crossDouble, for lines read with their coordinates in double.
std::vector<Junction> findJunctionsPrecise(std::span<const PreciseLine> lines, const JunctionProgress &progress = {});

} // namespace vesk
