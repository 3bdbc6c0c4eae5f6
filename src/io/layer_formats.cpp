#include "layer_formats.h"

#include "gdal_session.h"

#include <gdal_priv.h>

#include <algorithm>
#include <cctype>

namespace vesk {

std::string lowerExtension(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot + 1);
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

std::optional<LayerFormat> layerFormatForDriver(const std::string &name)
{
    ensureGdal();
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName(name.c_str());
    if (driver == nullptr || driver->GetMetadataItem(GDAL_DCAP_VECTOR) == nullptr
        || driver->GetMetadataItem(GDAL_DCAP_CREATE) == nullptr)
        return std::nullopt;
    const std::string canonical = driver->GetDescription();
    // Files only: a driver that names no file extension writes to a server or a
    // database (a name would become a network address); GPSBabel runs another
    // program; OpenFileGDB and MVT write a folder, which is not replaced whole.
    const char *extensions = driver->GetMetadataItem(GDAL_DMD_EXTENSIONS);
    if (extensions == nullptr || *extensions == '\0' || canonical == "GPSBabel" || canonical == "OpenFileGDB"
        || canonical == "MVT")
        return std::nullopt;
    if (canonical == "CSV")
        return LayerFormat{"CSV", {}, {"STRING_QUOTING=IF_NEEDED"}, true};
    if (canonical == "ESRI Shapefile")
        return LayerFormat{canonical, {}, {"ENCODING=UTF-8"}, false};
    if (canonical == "FlatGeobuf")
        return LayerFormat{canonical, {}, {"SPATIAL_INDEX=NO"}, false};
    return LayerFormat{canonical, {}, {}, false};
}

bool readsAsLayer(const std::string &path)
{
    // OpenStreetMap's files are read only, through GDAL's OSM driver.
    const std::string extension = lowerExtension(path);
    return layerFormatForName(path).has_value() || extension == "tsv" || extension == "osm" || extension == "pbf";
}

} // namespace vesk
