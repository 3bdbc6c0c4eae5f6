#pragma once

#include "io/layer_reader.h"
#include "io/layer_writer.h"
#include "state/project_state.h"

#include <span>
#include <string_view>
#include <vector>

namespace vesk {

// The layers that results go out in, shared by the batch tool and the windows.

// Where a junction's two lines cross, in double precision; the junction's own point
// when they are parallel or its line numbers are not among the lines.
MapPoint crossingPoint(const Junction &junction, std::span<const PreciseLine> lines);

// The column that names each item's source feature by its id (GDAL's FID).
inline constexpr std::string_view SourceFeatureColumn = "SourceFID";

// The map's lines as a layer: each line with its source feature's attributes (when the
// map came from a layer), its source feature's id (SourceFeatureColumn; a GeoPackage
// keeps the ids themselves where each feature gave one line) and any named result
// columns, one value per line. This is
// where a command with a table of per-line measures connects: one ResultColumn each.
LayerOutput lineLayer(std::span<const PreciseLine> lines, const LayerLines *source, std::vector<ResultColumn> results);

// Adds SourceFeatureColumn to a line layer, by the source row of each line (null for a
// line of no feature), and keeps the ids as the features' own where each gave one line.
void addSourceFeatureIds(LayerOutput &layer, std::span<const long long> featureIds);

// Junctions as a point layer with the numbers of their two lines ("FirstLine",
// "SecondLine"; from a layer also their features' ids, "FirstFID" and "SecondFID"), then
// the result columns, one value per junction. Each point is where
// the two lines as read cross, in double precision.
LayerOutput junctionLayer(std::span<const Junction> junctions, std::span<const PreciseLine> lines,
                          const LayerLines *source, std::vector<ResultColumn> results);

} // namespace vesk
