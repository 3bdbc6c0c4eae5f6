#pragma once

#include "state/project_state.h"

#include <optional>
#include <span>

namespace vesk {

// Where a line's free end snaps: onto another line's end, or onto a line.
struct SnapPoint {
    enum class Kind { LineEnd, OnLine };
    Kind kind = Kind::LineEnd;
    int line = 0; // 1-based: the line snapped to
    float x = 0, y = 0;
};

// Where the free end of a line from (fixedX, fixedY) to (x, y) snaps: the
// nearest end of another line within reach, else the nearest point of another
// line within reach. The point is chosen so that the line then meets the one
// snapped to in the program's junction test and in the double test alike:
// where rounding would leave the two a hair apart, the end is carried a
// fraction of a twip on across the line. Line number skip (the line being
// moved) is never snapped to. Nothing when no line is within reach.
std::optional<SnapPoint> snapEnd(std::span<const AxialLine> lines, float fixedX, float fixedY, float x, float y,
                                 double reach, int skip = 0);

// True when the two lines meet in both the float and the double test.
bool meetInBothTests(const AxialLine &a, const AxialLine &b);

} // namespace vesk
