#pragma once

#include "state/project_state.h"

#include <span>
#include <string>
#include <vector>

namespace vesk {

// What usually spoils an axial map, each found with where it is.
struct MapProblem {
    enum class Kind { Island, NearMiss, Duplicate, Overlap, Short, SmallAngle };
    Kind kind = Kind::Island;
    std::vector<int> lines; // 1-based; the line at fault first
    double x = 0, y = 0; // where to look
    std::string text; // one sentence that says what is wrong
    // A near miss: the end of lines[0] that misses (true: its end, false: its
    // start) and the line it misses, lines[1].
    bool atEnd = false;
};

struct MapCheckLimits {
    double nearMiss = 0; // an end this near a line it does not meet
    double shortLength = 0; // lines shorter than this
    double smallAngle = 5; // crossings at fewer degrees than this
};

// Limits in the map's units for maps whose units are not known: a fiftieth of
// the median line's length for near misses and short lines (2 m where streets
// are 100 m long, 3 pixels where lines are drawn 150 pixels long).
MapCheckLimits limitsForLines(std::span<const PreciseLine> lines);

// The map's problems, in this order: parts not connected to the largest part
// (one entry per part), near misses, duplicate lines, overlapping collinear
// lines, short lines, crossings at small angles; within each kind by line.
// junctions are those of these lines (found by the caller with the test that
// the analysis uses), so the check agrees with the analysis on what meets.
std::vector<MapProblem> checkMap(std::span<const PreciseLine> lines, std::span<const Junction> junctions,
                                 const MapCheckLimits &limits);

// The kind as one word for files and lists: "island", "near miss", ...
const char *problemKindName(MapProblem::Kind kind);

} // namespace vesk
