/*
 * Makes small vector, raster and DXF inputs for tests, and reads layers back through plain GDAL so
 * that results can be checked against it. The two layer writers share one helper that turns a type
 * name into GDAL's enum and another that adds the field and the features. They throw
 * std::runtime_error when a dataset, layer or feature cannot be made, while the reader returns an
 * empty summary. Functions that open or create a dataset register the drivers themselves and close
 * it on return, so no handle is shared between calls.
 */
#include "layer_fixtures.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <stdexcept>

namespace vesk::test {
namespace {

// Compares with GDAL's own spelling, exactly: "Line String" is found, "LineString" throws. A type
// outside the list throws too, so a fixture of a new type needs it added there.
OGRwkbGeometryType typeNamed(const std::string &name)
{
    if (name.empty())
        return wkbUnknown;
    for (OGRwkbGeometryType type : {wkbPoint, wkbLineString, wkbPolygon, wkbMultiLineString, wkbMultiPoint,
                                    wkbLineString25D, wkbCompoundCurve, wkbMultiPolygon})
        if (name == OGRGeometryTypeToName(type))
            return type;
    throw std::runtime_error("unknown geometry type " + name);
}

// The field must be created before the first feature, because a feature takes its slots from the
// layer definition as it stands when constructed. The first bad feature throws; earlier ones have
// already gone to the layer.
void fill(OGRLayer &layer, const std::vector<FixtureFeature> &features)
{
    // A drawing takes no fields of its own: its features go without a name.
    OGRFieldDefn name("Name", OFTString);
    // A driver that refuses the field would print an error for an expected case. Push and pop must
    // stay paired, or later GDAL errors would be silenced as well.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    layer.CreateField(&name);
    CPLPopErrorHandler();
    for (const FixtureFeature &f : features) {
        OGRFeature feature(layer.GetLayerDefn());
        // This lookup decides whether a name is stored: the index is -1 where the driver took no
        // such field.
        if (layer.GetLayerDefn()->GetFieldCount() > 0 && layer.GetLayerDefn()->GetFieldIndex("Name") >= 0)
            feature.SetField("Name", f.name.c_str());
        // Empty text leaves the geometry unset, which differs from "LINESTRING EMPTY", a geometry
        // that is present but has no points.
        if (!f.wkt.empty()) {
            OGRGeometry *geometry = nullptr;
            if (OGRGeometryFactory::createFromWkt(f.wkt.c_str(), nullptr, &geometry) != OGRERR_NONE)
                throw std::runtime_error("bad WKT " + f.wkt);
            // The feature takes ownership and deletes the geometry, so it must not be freed here.
            feature.SetGeometryDirectly(geometry);
        }
        if (layer.CreateFeature(&feature) != OGRERR_NONE)
            throw std::runtime_error("feature not written: " + std::string(CPLGetLastErrorMsg()));
    }
}

} // namespace

void writeFixtureLayer(const std::filesystem::path &path, const std::string &driverName, const std::string &layerName,
                       const std::string &geometryType, int epsg, const std::vector<FixtureFeature> &features)
{
    GDALAllRegister();
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName(driverName.c_str());
    if (driver == nullptr)
        throw std::runtime_error("no driver " + driverName);
    // Zero size, zero bands and GDT_Unknown ask GDAL for a vector dataset. The smart pointer
    // closes it on return or throw, and closing writes out what is still buffered.
    GDALDatasetUniquePtr dataset(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset)
        throw std::runtime_error("cannot create " + path.string() + ": " + CPLGetLastErrorMsg());
    OGRSpatialReference crs;
    // Keeps x before y, even for systems such as EPSG 4326 whose definition puts latitude first.
    crs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (epsg != 0)
        crs.importFromEPSG(epsg);
    OGRLayer *layer =
        dataset->CreateLayer(layerName.c_str(), epsg != 0 ? &crs : nullptr, typeNamed(geometryType), nullptr);
    if (layer == nullptr)
        throw std::runtime_error("cannot create layer " + layerName);
    fill(*layer, features);
}

void addGeoPackageLayer(const std::filesystem::path &path, const std::string &layerName,
                        const std::string &geometryType, const std::vector<FixtureFeature> &features)
{
    GDALAllRegister();
    // Update mode keeps the layers already in the file.
    GDALDatasetUniquePtr dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE));
    if (!dataset)
        throw std::runtime_error("cannot open " + path.string());
    OGRLayer *layer = dataset->CreateLayer(layerName.c_str(), nullptr, typeNamed(geometryType), nullptr);
    if (layer == nullptr)
        throw std::runtime_error("cannot create layer " + layerName);
    fill(*layer, features);
}

bool sameCrs(const std::string &a, const std::string &b)
{
    // Two missing systems match; one missing against one present does not.
    if (a.empty() || b.empty())
        return a.empty() && b.empty();
    OGRSpatialReference first, second;
    if (first.importFromWkt(a.c_str()) != OGRERR_NONE || second.importFromWkt(b.c_str()) != OGRERR_NONE)
        return false;
    // Axis order is left out of the comparison for geographic systems, since a format may store it
    // differently. GDAL needs the closing nullptr to find the end of the list.
    const char *options[] = {"IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=YES",
                             "CRITERION=EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS", nullptr};
    return first.IsSame(&second, options);
}

void writeFixtureRaster(const std::filesystem::path &path, int width, int height, int red, int green, int blue,
                        double left, double top, double pixelSize, int epsg)
{
    GDALAllRegister();
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDatasetUniquePtr dataset(driver->Create(path.string().c_str(), width, height, 3, GDT_Byte, nullptr));
    if (!dataset)
        throw std::runtime_error("cannot create " + path.string());
    // Rows run downwards, hence the negative height. With left 100, top 200 and pixelSize 2, the
    // corner of column 3, row 4 lies at 106, 192.
    double transform[6] = {left, pixelSize, 0, top, 0, -pixelSize};
    dataset->SetGeoTransform(transform);
    if (epsg != 0)
        dataset->SetProjection(crsOfEpsg(epsg).c_str());
    const int colour[3] = {red, green, blue};
    // GDAL counts bands from 1 and the array from 0, so band 1 takes colour[0], red.
    for (int band = 1; band <= 3; ++band) {
        if (dataset->GetRasterBand(band)->Fill(colour[band - 1]) != CE_None)
            throw std::runtime_error("cannot fill " + path.string());
    }
}

std::string crsOfEpsg(int epsg)
{
    OGRSpatialReference crs;
    crs.importFromEPSG(epsg);
    char *wkt = nullptr;
    crs.exportToWkt(&wkt);
    // Copied before CPLFree, as GDAL allocated the buffer and the caller must release it.
    std::string text = wkt;
    CPLFree(wkt);
    return text;
}

} // namespace vesk::test

namespace vesk::test {

// Looks at the first layer only. A file that does not open and one without layers give the same
// empty summary.
FixtureLayerSummary readFixtureLayer(const std::filesystem::path &path)
{
    GDALAllRegister();
    FixtureLayerSummary summary;
    GDALDatasetUniquePtr dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!dataset || dataset->GetLayerCount() < 1)
        return summary;
    OGRLayer *layer = dataset->GetLayer(0);
    OGRFeatureDefn *definition = layer->GetLayerDefn();
    for (int i = 0; i < definition->GetFieldCount(); ++i)
        summary.fields.emplace_back(definition->GetFieldDefn(i)->GetNameRef());
    if (const OGRSpatialReference *crs = layer->GetSpatialRef()) {
        char *wkt = nullptr;
        crs->exportToWkt(&wkt);
        summary.crsWkt = wkt ? wkt : "";
        CPLFree(wkt);
    }
    for (auto &feature : *layer) {
        const OGRGeometry *geometry = feature->GetGeometryRef();
        // Adds an entry even without a geometry (""), so the list's size is the feature count.
        // Names are WKT keywords such as LINESTRING.
        summary.geometryTypes.emplace_back(geometry ? geometry->getGeometryName() : "");
    }
    return summary;
}

// Builds the DXF text from pairs of lines, a group code and then its value. With 3 columns and 2
// rows, the block's line starts at x 0, 2 and 4 on y 0 and 2: six lines.
std::string blockArrayDrawing(int columns, int rows)
{
    // Named strings, because the list below holds only their c_str() pointers and they must
    // outlive the loop.
    const std::string across = std::to_string(columns), down = std::to_string(rows);
    std::string text;
    for (const char *group : {"0",  "SECTION",
                              "2",  "HEADER",
                              "9",  "$ACADVER",
                              "1",  "AC1009",
                              "0",  "ENDSEC",
                              "0",  "SECTION",
                              "2",  "BLOCKS",
                              "0",  "BLOCK",
                              "8",  "0",
                              "2",  "STREET",
                              "70", "0",
                              "10", "0",
                              "20", "0",
                              "0",  "LINE",
                              "8",  "0",
                              "10", "0",
                              "20", "0",
                              "11", "1",
                              "21", "0",
                              "0",  "ENDBLK",
                              "0",  "ENDSEC",
                              "0",  "SECTION",
                              "2",  "ENTITIES",
                              "0",  "INSERT",
                              "8",  "0",
                              "2",  "STREET",
                              "10", "0",
                              "20", "0",
                              "70", across.c_str(),
                              "71", down.c_str(),
                              "44", "2",
                              "45", "2",
                              "0",  "ENDSEC",
                              "0",  "EOF"})
        text += std::string(group) + "\n";
    return text;
}

} // namespace vesk::test
