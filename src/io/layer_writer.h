#pragma once

#include "attribute_table.h"
#include "layer_formats.h"
#include "state/project_state.h"
#include "state/result.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vesk {

// A numeric column of results, one value per item written: a score, a measure, a line
// number. Any number of them can be written, under any names. NaN is an undefined value:
// null in a GIS layer, -1 in the exchange CSV as the field's tools write it.
struct ResultColumn {
    std::string name;
    std::vector<double> values;
    bool whole = false; // written as an integer field
};

struct MapPoint {
    double x = 0, y = 0;
};

// What to write: lines or points in world coordinates, with the source's attributes
// (the row each item came from) and the result columns.
struct LayerOutput {
    std::vector<PreciseLine> lines; // a line layer, or
    std::vector<MapPoint> points; // a point layer when there are no lines
    bool pointLayer = false;
    const AttributeTable *source = nullptr; // may be null: no source attributes
    std::vector<std::size_t> sourceRow; // per item, its row of source
    std::vector<ResultColumn> results;
    std::vector<long long> fids; // per item, the feature id to keep where the format has ids; empty: new ones
    std::string crsWkt; // empty: no CRS
    std::string layerName; // empty: the file's name without extension
};

// What the format could not hold (notes to show), or the reason nothing changed.
using LayerWriteResult = Result<std::vector<std::string>>;

// Writes the layer through GDAL in the given format, all or nothing (staged_files.h):
// one feature per item with the source's columns, then the result columns; a result
// column replaces a source column of the same name (new results over old ones). The
// exchange CSV writes x1,y1,x2,y2 (x,y for points) after a source Ref column, then the
// rest. A format that takes no attribute columns (DXF) gets the geometry alone, with a
// note saying so; a format that shortens names (Shapefile) does so as GDAL does.
LayerWriteResult writeLayer(const std::string &path, const LayerFormat &format, const LayerOutput &output);

} // namespace vesk
