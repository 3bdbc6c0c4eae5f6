#pragma once

#include "maps/colour_legend.h"

class QPainter;
class QSize;

namespace vesk {

// Draws a colour map's legend in the top-left corner of an area of the given
// size in pixels: a white panel with the measure's name, then one row per
// palette colour, red first, with its range. Lengths are in the painter's
// pixels and the font has a pixel size, so it prints at any scale.
void paintLegend(QPainter &painter, const ColourLegend &legend, const QSize &area);

} // namespace vesk
