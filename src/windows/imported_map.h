#pragma once

#include "io/layer_reader.h"
#include "io/map_placement.h"
#include "state/project_state.h"

#include <cstddef>
#include <map>
#include <tuple>
#include <vector>

namespace vesk {

// What the main window remembers of a map imported from a GIS or CAD file, so that its
// lines go back out on their own coordinates: the placement in the map window, the
// source's CRS and attributes, and each imported line both as read and as drawn.
struct ImportedMap {
    MapPlacement placement;
    LayerLines source; // attributes, CRS, the row of every line
    std::vector<PreciseLine> worldLines; // as read
    std::vector<AxialLine> mapLines; // as drawn, in twips

    // The imported line a drawn line is (its index), or none for a line drawn since.
    // Lines the line check deleted or the user undid simply find no partner.
    std::ptrdiff_t importedIndexOf(const AxialLine &drawn) const;

    void index();

private:
    std::map<std::tuple<float, float, float, float>, std::size_t> m_byDrawnLine;
};

} // namespace vesk
