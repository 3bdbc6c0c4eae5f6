#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vesk {

// How a layer file is written: the GDAL driver and its creation options.
struct LayerFormat {
    std::string driver; // a GDAL driver name, e.g. "GPKG"
    std::vector<std::string> datasetOptions; // "NAME=VALUE"
    std::vector<std::string> layerOptions;
    bool lineTable = false; // the exchange CSV: x1,y1,x2,y2 columns instead of a geometry
};

// A file name's extension in lower case, without the dot; empty when it has none.
std::string lowerExtension(const std::string &path);

// The format a file name asks for by its extension (any case): .gpkg, .shp, .geojson and
// .json, .dxf, .mif, .tab, .csv (the exchange CSV of space syntax tools), .fgb, .gml,
// .kml, .sqlite. None for any other name, which the text exports keep.
std::optional<LayerFormat> layerFormatForName(const std::string &path);

// The format of a GDAL driver named by the user (case as GDAL spells it, any case
// accepted); none when GDAL has no vector driver of that name that creates single
// files (no databases or servers, no folders, no driver that runs another program).
// "CSV" gives the exchange CSV.
std::optional<LayerFormat> layerFormatForDriver(const std::string &driver);

// Whether a map file is read through GDAL rather than as the program's text records: its
// extension is one of the above (or .tsv), or a layer was named.
bool readsAsLayer(const std::string &path);

} // namespace vesk
