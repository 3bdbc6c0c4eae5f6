#pragma once

#include "io/layer_reader.h"
#include "state/result.h"

#include <string>

namespace vesk {

// Lengths and junctions need a map in metres, not degrees. Projects the layer's lines
// in place, with its CRS:
// - to `target` ("EPSG:CODE") when it is given, from whatever projected or geographic
//   CRS the layer has;
// - else, for a layer in a geographic CRS, to the UTM zone of the lines' middle (WGS 84,
//   north or south);
// - else it leaves them as they are.
// Gives the note to show (empty when nothing changed), or why it cannot: no CRS to
// project from, a target that is no EPSG code, a point that does not project.
Result<std::string> projectToMetres(LayerLines &layer, const std::string &target);

} // namespace vesk
