#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vesk::test {

// A feature of a fixture layer: its geometry as WKT ("" for none) and its "Name".
struct FixtureFeature {
    std::string wkt;
    std::string name;
};

// Writes a one-layer file with GDAL directly (not through the code under test): the
// given driver, layer name, geometry type (an OGR type name such as "LineString", or ""
// for any), EPSG code (0: no CRS) and features with a text field "Name".
void writeFixtureLayer(const std::filesystem::path &path, const std::string &driver, const std::string &layer,
                       const std::string &geometryType, int epsg, const std::vector<FixtureFeature> &features);

// Adds a further layer to an existing GeoPackage.
void addGeoPackageLayer(const std::filesystem::path &path, const std::string &layer, const std::string &geometryType,
                        const std::vector<FixtureFeature> &features);

// Writes a GeoTIFF of one colour (red, green, blue) with GDAL directly: its
// top-left corner on the ground, its pixel size, and an EPSG code (0: none).
void writeFixtureRaster(const std::filesystem::path &path, int width, int height, int red, int green, int blue,
                        double left, double top, double pixelSize, int epsg);

// What GDAL itself reads of a one-layer file: its features' geometry type names
// (e.g. "Point"), its field names, and its CRS as WKT (empty: none). Empty when it
// does not open.
struct FixtureLayerSummary {
    std::vector<std::string> geometryTypes;
    std::vector<std::string> fields;
    std::string crsWkt;
};
FixtureLayerSummary readFixtureLayer(const std::filesystem::path &path);

// A release-12 drawing whose one block reference draws a line of length 1
// columns x rows times over, 2 apart.
std::string blockArrayDrawing(int columns, int rows);

// Whether two CRS texts describe the same system, as GDAL compares them.
bool sameCrs(const std::string &a, const std::string &b);

// The CRS of an EPSG code as WKT.
std::string crsOfEpsg(int epsg);

} // namespace vesk::test
