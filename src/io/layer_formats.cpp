/*
 * Decides from a file's name how it is written and whether it is read as a layer, with one further
 * test that looks at the first line of text. The lower-cased extension picks a GDAL driver and its
 * creation options; whatever layerFormatForName knows is also accepted for reading, with a few
 * more extensions that are read but not written.
 */
#include "layer_formats.h"

#include "layer_reader.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace vesk {

std::string lowerExtension(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "maps.d/plan" has no extension, while
    // "maps.d/plan.SHP" gives "shp".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot + 1);
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 become as signed char.
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension;
}

std::optional<LayerFormat> layerFormatForName(const std::string &path)
{
    const std::string extension = lowerExtension(path);
    if (extension == "gpkg")
        return LayerFormat{"GPKG", {}, {}, false};
    if (extension == "shp")
        return LayerFormat{"ESRI Shapefile", {}, {"ENCODING=UTF-8"}, false};
    if (extension == "geojson" || extension == "json")
        return LayerFormat{"GeoJSON", {}, {}, false};
    if (extension == "dxf")
        return LayerFormat{"DXF", {}, {}, false};
    if (extension == "mif")
        return LayerFormat{"MapInfo File", {"FORMAT=MIF"}, {}, false};
    if (extension == "tab")
        return LayerFormat{"MapInfo File", {}, {}, false};
    if (extension == "csv")
        return LayerFormat{"CSV", {}, {"STRING_QUOTING=IF_NEEDED"}, true};
    if (extension == "fgb")
        return LayerFormat{"FlatGeobuf", {}, {"SPATIAL_INDEX=NO"}, false}; // keeps the lines' order
    if (extension == "gml")
        return LayerFormat{"GML", {}, {}, false};
    if (extension == "kml")
        return LayerFormat{"KML", {}, {}, false};
    if (extension == "sqlite")
        return LayerFormat{"SQLite", {}, {}, false};
    return std::nullopt;
}

bool readsAsLayer(const std::string &path)
{
    // OpenStreetMap's files are read only, through GDAL's OSM driver.
    const std::string extension = lowerExtension(path);
    return layerFormatForName(path).has_value() || extension == "tsv" || extension == "osm" || extension == "pbf";
}

bool isTabSeparatedLineTable(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::string first;
    // Only the first line decides; an empty or unreadable file counts as not tab separated.
    if (!file || !std::getline(file, first))
        return false;
    return first.find('\t') != std::string::npos;
}

} // namespace vesk
