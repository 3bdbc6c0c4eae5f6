#pragma once

#include "state/project_state.h"

#include <optional>
#include <span>
#include <vector>

namespace vesk {

// Which part of a line a click took: one of its ends, or the line as a whole.
enum class LinePart { Start, End, Middle };

struct LinePick {
    int line = 0; // 1-based
    LinePart part = LinePart::Middle;
    double distance = 0;
};

// The shortest distance from (x, y) to the line, its ends included.
double distanceToLine(const PreciseLine &line, double x, double y);
double distanceToLine(const AxialLine &line, double x, double y);

// The line nearest (x, y) within reach, the later one on a tie (drawn over the
// earlier); an end is taken when the point lies within endReach of it. Nothing
// when no line is that near. Line number skip (1-based; 0 for none) is passed over.
std::optional<LinePick> pickLine(std::span<const AxialLine> lines, double x, double y, double reach, double endReach,
                                 int skip = 0);

// The numbers (1-based, ascending) of the lines that pass through the
// rectangle, edges included.
std::vector<int> linesInRectangle(std::span<const AxialLine> lines, double left, double top, double right,
                                  double bottom);

} // namespace vesk
