#pragma once

#include "maps/colour_legend.h"

#include <span>
#include <string>
#include <vector>

namespace vesk {

// A colour map of any measure: its values scaled onto 0..1 (least value 0,
// greatest 1) so the colour rule and drawing order of the syntax colour maps
// apply unchanged, and the legend with the measure's name and each band's
// range in the measure's own units.
struct MeasureColourMap {
    std::vector<float> values; // one per item, as axialColourMap and junctionColourMap take them
    ColourLegend legend;
};

// An undefined value (-1, as the measure table writes it) is left out of the
// range and drawn in the lowest band, so every line and junction stays on the
// map; the legend counts it there. A measure with one value throughout (or
// none defined) draws every item in the lowest band. Nothing here fails.
MeasureColourMap measureColourMap(std::string measure, std::span<const double> column);

} // namespace vesk
