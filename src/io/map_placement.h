#pragma once

#include "state/project_state.h"

#include <span>
#include <vector>

namespace vesk {

// How a map in world coordinates sits in the map window: scaled to fill it with a
// margin, centred, y turned to point down. The drawing holds twips; the world keeps
// its own units and CRS.
struct MapPlacement {
    double scale = 1; // twips per world unit
    double worldLeft = 0; // the world x at twips offsetX
    double worldTop = 0; // the world y (its largest) at twips offsetY
    double offsetX = 0;
    double offsetY = 0;

    AxialLine toMap(const PreciseLine &world) const;
    PreciseLine toWorld(const AxialLine &map) const;
};

// The placement that fits the lines' extent into a window of the given size in twips,
// keeping `margin` twips clear on every side. A map of one point (or none) is centred
// at scale 1. Nothing fails.
MapPlacement fitMapInto(std::span<const PreciseLine> lines, double widthTwips, double heightTwips, double margin);

} // namespace vesk
