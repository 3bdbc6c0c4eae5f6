#include "layer_writer.h"

#include "export/file_writer.h"
#include "gdal_session.h"
#include "short_field_names.h"
#include "staged_files.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

namespace vesk {
namespace {

// The files a format may leave beside its main file. MapInfo's two forms are sets of
// their own: a new m.tab leaves an m.mif beside it alone, as GIS tools do.
std::vector<std::string> companionsOf(const std::string &driver, const std::string &path)
{
    if (driver == "ESRI Shapefile")
        return {"shp", "shx", "dbf", "prj", "cpg", "qix", "sbn", "sbx", "qpj", "shp.xml", "names.csv"};
    if (driver == "CSV")
        return {"csvt"};
    if (driver == "MapInfo File" && lowerExtension(path) == "mif")
        return {"mif", "mid"};
    if (driver == "MapInfo File")
        return {"tab", "dat", "map", "id", "ind"};
    return {};
}

// MapInfo has no empty value: a null field reads back as 0, which is a value.
bool holdsNulls(const std::string &driver)
{
    return driver != "MapInfo File";
}

// Writes a small file beside the staged one: its name without the extension, then
// `suffix` (".csvt").
std::string writeBeside(const std::string &stagedPath, const std::string &suffix, const std::string &text)
{
    const std::size_t slash = stagedPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : stagedPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? stagedPath : stagedPath.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    const std::string file = folder + (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + suffix;
    std::FILE *out = std::fopen(file.c_str(), "wb");
    if (out == nullptr)
        return std::strerror(errno);
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written)
        return file.substr(folder.size()) + " could not be written (is the disk full?)";
    return {};
}

// Formats that hold many layers in one file: a layer written into an existing one
// replaces only its namesake, and the user's other layers stay.
bool holdsLayers(const std::string &driver)
{
    return driver == "GPKG" || driver == "SQLite";
}

std::string stemOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    // A name that is all extension (".gpkg") has no stem to call the layer by.
    return stem.empty() ? "lines" : stem;
}

// Whole numbers take a 32-bit field where they fit, as the source's integers had: a
// 64-bit one is a real number to MapInfo and text to KML.
bool fitsInteger32(double value)
{
    return !(value < -2147483648.0 || value > 2147483647.0); // NaN (null) fits
}

OGRFieldType wholeFieldType(const AttributeColumn &column)
{
    for (const AttributeValue &value : column.values) {
        if (const auto *whole = std::get_if<long long>(&value);
            whole != nullptr && !fitsInteger32(static_cast<double>(*whole)))
            return OFTInteger64;
    }
    return OFTInteger;
}

OGRFieldType wholeFieldType(const ResultColumn &column)
{
    return std::ranges::all_of(column.values, fitsInteger32) ? OFTInteger : OFTInteger64;
}

OGRFieldType fieldTypeOf(const AttributeColumn &column)
{
    switch (column.kind) {
    case AttributeKind::Integer:
        return wholeFieldType(column);
    case AttributeKind::Real:
        return OFTReal;
    case AttributeKind::Text:
        break;
    }
    return OFTString;
}

bool isCoordinateName(const std::string &name, bool points)
{
    if (points)
        return sameColumnName(name, "x") || sameColumnName(name, "y");
    for (const char *coordinate : {"x1", "y1", "x2", "y2"}) {
        if (sameColumnName(name, coordinate))
            return true;
    }
    return false;
}

// Where each value of a feature comes from.
struct FieldSource {
    int field = -1; // index in the layer's definition
    const AttributeColumn *column = nullptr; // a source column, or
    const ResultColumn *result = nullptr; // a result column, or
    int coordinate = -1; // 0..3: x1,y1,x2,y2 (x,y)
    bool asText = false; // a real number written as its shortest text
    OGRFieldType type = OFTString; // what the values are, whatever the field holds them as
};

void setReal(OGRFeature &feature, const FieldSource &source, double value)
{
    if (!source.asText) {
        feature.SetField(source.field, value);
        return;
    }
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end = '\0';
    feature.SetField(source.field, text);
}

class LayerWriter
{
public:
    LayerWriter(const std::string &path, const LayerFormat &format, const LayerOutput &output)
        : m_path(path)
        , m_format(format)
        , m_output(output)
    {
    }

    LayerWriteResult run();

private:
    std::string write(const std::string &stagedPath);
    // The dataset to write into: a new file, or a copy of the existing one that holds
    // the user's other layers (its namesake layer taken out).
    std::string openDataset(const std::string &stagedPath, const std::string &layerName, GDALDatasetUniquePtr &dataset);
    // Whether the staged file reads back with every feature written: a driver
    // that meets a full disk may close a truncated file without a word.
    std::string readBack(const std::string &stagedPath, const std::string &layerName) const;
    // Short column name, full name: a file "NAME.names.csv" beside the Shapefile.
    // The column types of the exchange CSV, as GIS programs read them: NAME.csvt.
    std::string writeColumnTypes(const std::string &stagedPath) const;
    std::string writeFullNames(const std::string &stagedPath,
                               const std::vector<std::pair<std::string, std::string>> &shortened);
    bool addField(const std::string &name, OGRFieldType type, int width, FieldSource source);
    std::string writeFeatures();

    const std::string &m_path;
    const LayerFormat &m_format;
    const LayerOutput &m_output;
    bool m_intoExisting = false; // the target holds layers and exists: written into
    bool m_undefinedAsMinusOne = false; // a format without nulls got the field's -1
    OGRLayer *m_layer = nullptr;
    std::vector<FieldSource> m_sources;
    std::vector<std::string> m_lostColumns; // columns the format would not take
    std::vector<std::string> m_notes; // what the format could not hold
};

bool LayerWriter::addField(const std::string &name, OGRFieldType type, int width, FieldSource source)
{
    // The exchange CSV gets every real number in its shortest exact form, as text.
    const bool exactText = m_format.lineTable && type == OFTReal;
    // A format without 64-bit integers (MapInfo) takes whole numbers as reals, exact to 2^53.
    source.type = type;
    for (OGRFieldType tried : {exactText ? OFTString : type, OFTReal}) {
        OGRFieldDefn definition(name.c_str(), tried);
        if (tried == OFTString)
            definition.SetWidth(width);
        const int before = m_layer->GetLayerDefn()->GetFieldCount();
        if (m_layer->CreateField(&definition, TRUE) == OGRERR_NONE
            && m_layer->GetLayerDefn()->GetFieldCount() > before) {
            source.field = before;
            source.asText = exactText;
            m_sources.push_back(source);
            return true;
        }
        CPLErrorReset();
        if (type != OFTInteger64 && type != OFTInteger)
            break;
    }
    m_lostColumns.push_back(name);
    return false;
}

std::string LayerWriter::writeFeatures()
{
    const bool points = m_output.pointLayer;
    const std::size_t count = points ? m_output.points.size() : m_output.lines.size();
    OGRFeatureDefn *definition = m_layer->GetLayerDefn();
    const bool geometry = !m_format.lineTable;
    // One feature, refilled for every item: every field is set (or set null) each time.
    OGRFeature feature(definition);
    const bool keepIds = m_output.fids.size() == count && holdsLayers(m_format.driver);
    for (std::size_t i = 0; i < count; ++i) {
        feature.SetFID(keepIds ? m_output.fids[i] : OGRNullFID);
        if (geometry) {
            if (points) {
                feature.SetGeometryDirectly(new OGRPoint(m_output.points[i].x, m_output.points[i].y));
            } else {
                const PreciseLine &l = m_output.lines[i];
                auto *line = new OGRLineString;
                line->setNumPoints(2);
                line->setPoint(0, l.x1, l.y1);
                line->setPoint(1, l.x2, l.y2);
                feature.SetGeometryDirectly(line);
            }
        }
        const std::size_t row = m_output.source != nullptr && i < m_output.sourceRow.size() ? m_output.sourceRow[i] : 0;
        for (const FieldSource &source : m_sources) {
            if (source.coordinate >= 0) {
                double value = 0;
                if (points) {
                    value = source.coordinate == 0 ? m_output.points[i].x : m_output.points[i].y;
                } else {
                    const PreciseLine &l = m_output.lines[i];
                    const double ends[] = {l.x1, l.y1, l.x2, l.y2};
                    value = ends[source.coordinate];
                }
                setReal(feature, source, value);
            } else if (source.result != nullptr) {
                const double value = i < source.result->values.size() ? source.result->values[i] : 0.0;
                if (std::isnan(value) && (m_format.lineTable || !holdsNulls(m_format.driver))) {
                    setReal(feature, source, -1.0); // the field's own undefined
                    m_undefinedAsMinusOne = !m_format.lineTable;
                } else if (std::isnan(value)) {
                    feature.SetFieldNull(source.field);
                } else if (source.result->whole && !(std::fabs(value) < 9.2e18))
                    feature.SetFieldNull(source.field); // no 64-bit integer holds it
                else if (source.result->whole)
                    feature.SetField(source.field, static_cast<GIntBig>(value));
                else
                    setReal(feature, source, value);
            } else if (source.column != nullptr && row >= source.column->values.size()) {
                feature.SetFieldNull(source.field); // an item of no source feature
            } else if (source.column != nullptr) {
                const AttributeValue &value = source.column->values[row];
                if (const auto *whole = std::get_if<long long>(&value))
                    feature.SetField(source.field, static_cast<GIntBig>(*whole));
                else if (const auto *real = std::get_if<double>(&value))
                    setReal(feature, source, *real);
                else if (const auto *text = std::get_if<std::string>(&value))
                    feature.SetField(source.field, text->c_str());
                else
                    feature.SetFieldNull(source.field);
            }
        }
        if (m_layer->CreateFeature(&feature) != OGRERR_NONE)
            return gdalReason("a feature could not be written");
    }
    return {};
}

std::string LayerWriter::openDataset(const std::string &stagedPath, const std::string &layerName,
                                     GDALDatasetUniquePtr &dataset)
{
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName(m_format.driver.c_str());
    if (driver == nullptr)
        return "GDAL has no driver named " + m_format.driver;
    CPLErrorReset();
    if (m_intoExisting) {
        std::error_code error;
        std::filesystem::copy_file(followLinks(m_path), stagedPath, error);
        if (error)
            return error.message();
        const char *drivers[] = {m_format.driver.c_str(), nullptr};
        dataset.reset(GDALDataset::Open(stagedPath.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers));
        if (!dataset)
            return "it exists and is not a " + m_format.driver + " file; it was left as it is";
        for (int i = 0; i < dataset->GetLayerCount(); ++i) {
            if (layerName == dataset->GetLayer(i)->GetName()) {
                if (dataset->DeleteLayer(i) != OGRERR_NONE)
                    return gdalReason("its layer " + layerName + " could not be replaced");
                break;
            }
        }
        return {};
    }
    CPLStringList datasetOptions;
    for (const std::string &option : m_format.datasetOptions)
        datasetOptions.AddString(option.c_str());
    dataset.reset(driver->Create(stagedPath.c_str(), 0, 0, 0, GDT_Unknown, datasetOptions.List()));
    if (!dataset)
        return gdalReason("the " + m_format.driver + " file could not be created");
    return {};
}

std::string LayerWriter::write(const std::string &stagedPath)
{
    const std::string name = m_output.layerName.empty() ? stemOf(m_path) : m_output.layerName;
    GDALDatasetUniquePtr dataset;
    if (std::string failed = openDataset(stagedPath, name, dataset); !failed.empty())
        return failed;

    std::unique_ptr<OGRSpatialReference> crs;
    if (!m_output.crsWkt.empty() && !m_format.lineTable) {
        crs = std::make_unique<OGRSpatialReference>();
        crs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        if (crs->importFromWkt(m_output.crsWkt.c_str()) != OGRERR_NONE)
            return "the coordinate reference system cannot be read";
    }
    // A GeoPackage without a CRS would otherwise call itself geographic (degrees); an
    // axial map without one is a plane.
    if (!crs && m_format.driver == "GPKG") {
        crs = std::make_unique<OGRSpatialReference>();
        crs->importFromWkt(R"(LOCAL_CS["Undefined Cartesian SRS"])");
    }
    CPLStringList layerOptions;
    for (const std::string &option : m_format.layerOptions)
        layerOptions.AddString(option.c_str());
    const bool points = m_output.pointLayer;
    const OGRwkbGeometryType type = m_format.lineTable ? wkbNone : (points ? wkbPoint : wkbLineString);
    m_layer = dataset->CreateLayer(name.c_str(), crs.get(), type, layerOptions.List());
    if (m_layer == nullptr)
        return gdalReason("the layer could not be created");

    // Columns: the source's (less those a result replaces), then the results.
    // A Shapefile's measures get short names that read; the full ones go beside it.
    const bool shortNames = m_format.driver == "ESRI Shapefile";
    std::vector<std::string> fieldNames;
    std::vector<std::pair<std::string, std::string>> shortened; // short, full
    for (const ResultColumn &column : m_output.results) {
        std::string field = shortNames ? shortFieldName(column.name) : std::string();
        const bool taken = std::ranges::any_of(shortened, [&](const auto &pair) { return pair.first == field; });
        if (field.empty() || field == column.name || taken) {
            fieldNames.push_back(column.name);
        } else {
            shortened.emplace_back(field, column.name);
            fieldNames.push_back(std::move(field));
        }
    }
    // A result replaces a source column of its name as this or an earlier run stored
    // it (a re-run, or results opened and saved again in a GIS), so none stacks up.
    auto replacedByResult = [&](const std::string &name) {
        for (std::size_t r = 0; r < m_output.results.size(); ++r) {
            if (sameColumnName(m_output.results[r].name, name) || sameStoredName(m_output.results[r].name, name)
                || sameStoredName(fieldNames[r], name))
                return true;
        }
        return false;
    };
    std::vector<const AttributeColumn *> carried;
    if (m_output.source != nullptr) {
        for (const AttributeColumn &column : m_output.source->columns) {
            if (replacedByResult(column.name) || (m_format.lineTable && isCoordinateName(column.name, points)))
                continue;
            carried.push_back(&column);
        }
    }
    std::vector<const ResultColumn *> results;
    for (const ResultColumn &column : m_output.results) {
        // The exchange form's coordinates come from the geometry, whatever a table holds.
        if (!(m_format.lineTable && isCoordinateName(column.name, points)))
            results.push_back(&column);
    }
    auto addCarried = [this](const AttributeColumn &column) {
        FieldSource source;
        source.column = &column;
        return addField(column.name, fieldTypeOf(column), column.width, source);
    };
    auto addResult = [&](const ResultColumn &column) {
        FieldSource source;
        source.result = &column;
        const std::string &name = fieldNames[static_cast<std::size_t>(&column - m_output.results.data())];
        return addField(name, column.whole ? wholeFieldType(column) : OFTReal, 0, source);
    };
    if (m_format.lineTable) {
        // The exchange form: Ref first when there is one, then the coordinates.
        const auto isRef = [](const auto *c) { return sameColumnName(c->name, "Ref"); };
        if (const auto ref = std::ranges::find_if(results, isRef); ref != results.end()) {
            addResult(**ref);
            results.erase(ref);
        } else if (const auto carriedRef = std::ranges::find_if(carried, isRef); carriedRef != carried.end()) {
            addCarried(**carriedRef);
            carried.erase(carriedRef);
        }
        const char *names[] = {"x1", "y1", "x2", "y2"};
        for (int c = 0; c < (points ? 2 : 4); ++c) {
            FieldSource source;
            source.coordinate = c;
            if (!addField(points ? (c == 0 ? "x" : "y") : names[c], OFTReal, 0, source))
                return gdalReason("the coordinate columns could not be created");
        }
    }
    for (const AttributeColumn *column : carried)
        addCarried(*column);
    for (const ResultColumn *column : results)
        addResult(*column);
    if (!shortened.empty()) {
        if (std::string failed = writeFullNames(stagedPath, shortened); !failed.empty())
            return failed;
    }
    if (m_format.lineTable) {
        if (std::string failed = writeColumnTypes(stagedPath); !failed.empty())
            return failed;
    }
    if (!m_lostColumns.empty() && m_sources.empty()) {
        m_notes.push_back(m_path + ": " + m_format.driver
                          + " holds no attribute columns; only the geometry was written");
    } else if (!m_lostColumns.empty()) {
        std::string list;
        for (const std::string &name : m_lostColumns)
            list += (list.empty() ? "" : ", ") + name;
        m_notes.push_back(m_path + ": " + m_format.driver + " would not take the columns " + list
                          + "; they were not written");
    }

    const bool transaction = dataset->StartTransaction() == OGRERR_NONE;
    if (std::string failed = writeFeatures(); !failed.empty()) {
        if (transaction)
            dataset->RollbackTransaction();
        return failed;
    }
    if (m_undefinedAsMinusOne)
        m_notes.push_back(m_path + ": " + m_format.driver
                          + " holds no empty values; undefined measures were written as -1");
    if (transaction && dataset->CommitTransaction() != OGRERR_NONE)
        return gdalReason("the features could not be stored");

    CPLErrorReset();
    dataset.reset(); // closing writes what the driver still holds
    if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal)
        return gdalReason("the file could not be finished");
    return readBack(stagedPath, name);
}

std::string LayerWriter::writeFullNames(const std::string &stagedPath,
                                        const std::vector<std::pair<std::string, std::string>> &shortened)
{
    const std::string names = stemOf(m_path) + ".names.csv";
    std::string text = "Short,Name\r\n";
    std::string list;
    for (const auto &[brief, full] : shortened) {
        const bool quoted = full.find_first_of(",\"") != std::string::npos;
        text += brief + "," + (quoted ? "\"" + full + "\"" : full) + "\r\n";
        list += (list.empty() ? "" : ", ") + brief + " " + full;
    }
    if (std::string failed = writeBeside(stagedPath, ".names.csv", text); !failed.empty())
        return failed;
    m_notes.push_back(m_path + ": a Shapefile's column names hold 10 characters; the full names are in " + names + ": "
                      + list);
    return {};
}

std::string LayerWriter::writeColumnTypes(const std::string &stagedPath) const
{
    std::string types;
    for (const FieldSource &source : m_sources) {
        types += types.empty() ? "" : ",";
        switch (source.type) {
        case OFTInteger:
            types += "Integer";
            break;
        case OFTInteger64:
            types += "Integer64";
            break;
        case OFTReal:
            types += "Real";
            break;
        default:
            types += "String";
            break;
        }
    }
    types += "\r\n";
    return writeBeside(stagedPath, ".csvt", types);
}

std::string LayerWriter::readBack(const std::string &stagedPath, const std::string &layerName) const
{
    const std::size_t written = m_output.pointLayer ? m_output.points.size() : m_output.lines.size();
    const std::string unfinished = "the file was not written whole (is the disk full?)";
    const char *drivers[] = {m_format.driver.c_str(), nullptr};
    CPLErrorReset();
    GDALDatasetUniquePtr dataset(GDALDataset::Open(stagedPath.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers));
    if (!dataset)
        return unfinished;
    OGRLayer *layer = dataset->GetLayerByName(layerName.c_str());
    if (layer == nullptr && dataset->GetLayerCount() == 1)
        layer = dataset->GetLayer(0);
    if (layer == nullptr)
        return unfinished;
    // Counting reads every feature where the format keeps no count, so a file
    // cut short shows here.
    std::size_t found = 0;
    for (auto &feature : *layer) {
        (void)feature;
        ++found;
    }
    if (found != written || CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal)
        return unfinished;
    return {};
}

LayerWriteResult LayerWriter::run()
{
    ensureGdal();
    // The staged files are flushed to disk once, whole, before they replace anything:
    // SQLite's own syncs on every step (a GeoPackage) would only slow the writing.
    CPLSetThreadLocalConfigOption("OGR_SQLITE_SYNCHRONOUS", "OFF");
    StagedFiles staged;
    if (const Result<> opened = staged.open(m_path); !opened)
        return LayerWriteResult::failure(opened.error());
    if (holdsLayers(m_format.driver)) {
        const std::string target = followLinks(m_path);
        std::error_code error;
        m_intoExisting = std::filesystem::file_size(target, error) > 0 && !error;
        // Changes another program has not yet folded into the file would be lost.
        if (m_intoExisting && std::filesystem::file_size(target + "-wal", error) > 0 && !error)
            return LayerWriteResult::failure("it is open in another program (" + target
                                             + "-wal holds changes not yet in it); close it there first");
    }
    if (std::string failed = write(staged.stagedPath()); !failed.empty()) {
        CPLSetThreadLocalConfigOption("OGR_SQLITE_SYNCHRONOUS", nullptr);
        // GDAL names the file it was writing: the user knows it by the target's name.
        for (std::size_t at = failed.find(staged.stagedPath()); at != std::string::npos;
             at = failed.find(staged.stagedPath(), at + m_path.size()))
            failed.replace(at, staged.stagedPath().size(), m_path);
        return LayerWriteResult::failure(failed);
    }
    CPLSetThreadLocalConfigOption("OGR_SQLITE_SYNCHRONOUS", nullptr);
    if (const Result<> committed = staged.commit(companionsOf(m_format.driver, m_path)); !committed)
        return LayerWriteResult::failure(committed.error());
    return m_notes;
}

} // namespace

LayerWriteResult writeLayer(const std::string &path, const LayerFormat &format, const LayerOutput &output)
{
    return LayerWriter(path, format, output).run();
}

} // namespace vesk
