#pragma once

#include "maps/draw_item.h"
#include "state/project_state.h"

#include <span>
#include <vector>

namespace vesk {

// What the result windows draw, as lists the window draws in order over whatever
// its picture already shows. Each values span holds one value per item (lines, or
// junctions); a missing entry counts as 0. Nothing here fails.

// The axial result: every line in red, 1..11 pixels wide by its value, in index order.
std::vector<DrawItem> axialAnalysisDrawing(std::span<const AxialLine> lines, std::span<const float> values);

// The junction result: every line in white, 1 pixel, then every junction in index
// order as a red disc with a black rim, its radius rounded to whole twips.
std::vector<DrawItem> junctionAnalysisDrawing(std::span<const AxialLine> lines, std::span<const Junction> junctions,
                                              std::span<const float> values);

// The axial colour map: every line 3 pixels wide in its palette colour, in drawing
// order (most accessible last).
std::vector<DrawItem> axialColourMap(std::span<const AxialLine> lines, std::span<const float> lineAccess);

// The junction colour map: every line in white, 1 pixel, in index order; then
// every junction in drawing order as a disc in its palette colour with a black
// rim, its radius unrounded.
std::vector<DrawItem> junctionColourMap(std::span<const AxialLine> lines, std::span<const Junction> junctions,
                                        std::span<const float> junctionAccess);

} // namespace vesk
