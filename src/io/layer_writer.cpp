#include "layer_writer.h"

#include "gdal_session.h"
#include "staged_files.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace vesk {
namespace {

// The files a format may leave beside its main file.
std::vector<std::string> companionsOf(const std::string &driver)
{
    if (driver == "ESRI Shapefile")
        return {"shp", "shx", "dbf", "prj", "cpg", "qix", "sbn", "sbx", "qpj", "shp.xml"};
    if (driver == "MapInfo File")
        return {"mif", "mid", "tab", "dat", "map", "id", "ind"};
    return {};
}

std::string stemOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

OGRFieldType fieldTypeOf(AttributeKind kind)
{
    switch (kind) {
    case AttributeKind::Integer:
        return OFTInteger64;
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
    int field = -1;                              // index in the layer's definition
    const AttributeColumn *column = nullptr;     // a source column, or
    const ResultColumn *result = nullptr;        // a result column, or
    int coordinate = -1;                         // 0..3: x1,y1,x2,y2 (x,y)
};

class LayerWriter
{
public:
    LayerWriter(const std::string &path, const LayerFormat &format, const LayerOutput &output)
        : m_path(path), m_format(format), m_output(output)
    {
    }

    LayerWriteResult run();

private:
    std::string write(const std::string &stagedPath);
    bool addField(const std::string &name, OGRFieldType type, int width, int precision, FieldSource source);
    std::string writeFeatures();

    const std::string &m_path;
    const LayerFormat &m_format;
    const LayerOutput &m_output;
    GDALDataset *m_dataset = nullptr;
    OGRLayer *m_layer = nullptr;
    std::vector<FieldSource> m_sources;
    bool m_fieldsRefused = false;
    LayerWriteResult m_result;
};

bool LayerWriter::addField(const std::string &name, OGRFieldType type, int width, int precision, FieldSource source)
{
    if (m_fieldsRefused)
        return false;
    OGRFieldDefn definition(name.c_str(), type);
    if (type == OFTString || type == OFTReal) {
        definition.SetWidth(type == OFTString ? width : 0);
        definition.SetPrecision(0);
    }
    (void)precision;
    const int before = m_layer->GetLayerDefn()->GetFieldCount();
    if (m_layer->CreateField(&definition, TRUE) != OGRERR_NONE || m_layer->GetLayerDefn()->GetFieldCount() == before) {
        m_fieldsRefused = true;
        CPLErrorReset();
        return false;
    }
    source.field = before;
    m_sources.push_back(source);
    return true;
}

std::string LayerWriter::writeFeatures()
{
    const bool points = m_output.pointLayer;
    const std::size_t count = points ? m_output.points.size() : m_output.lines.size();
    OGRFeatureDefn *definition = m_layer->GetLayerDefn();
    const bool geometry = !m_format.lineTable;
    for (std::size_t i = 0; i < count; ++i) {
        OGRFeature feature(definition);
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
        const std::size_t row = m_output.source != nullptr && i < m_output.sourceRow.size() ? m_output.sourceRow[i]
                                                                                             : 0;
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
                feature.SetField(source.field, value);
            } else if (source.result != nullptr) {
                const double value = i < source.result->values.size() ? source.result->values[i] : 0.0;
                if (source.result->whole)
                    feature.SetField(source.field, static_cast<GIntBig>(value));
                else
                    feature.SetField(source.field, value);
            } else if (source.column != nullptr && row < source.column->values.size()) {
                const AttributeValue &value = source.column->values[row];
                if (const auto *whole = std::get_if<long long>(&value))
                    feature.SetField(source.field, static_cast<GIntBig>(*whole));
                else if (const auto *real = std::get_if<double>(&value))
                    feature.SetField(source.field, *real);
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

std::string LayerWriter::write(const std::string &stagedPath)
{
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName(m_format.driver.c_str());
    if (driver == nullptr)
        return "GDAL has no driver named " + m_format.driver;
    CPLStringList datasetOptions;
    for (const std::string &option : m_format.datasetOptions)
        datasetOptions.AddString(option.c_str());
    CPLErrorReset();
    GDALDatasetUniquePtr dataset(driver->Create(stagedPath.c_str(), 0, 0, 0, GDT_Unknown, datasetOptions.List()));
    if (!dataset)
        return gdalReason("the " + m_format.driver + " file could not be created");
    m_dataset = dataset.get();

    std::unique_ptr<OGRSpatialReference> crs;
    if (!m_output.crsWkt.empty() && !m_format.lineTable) {
        crs = std::make_unique<OGRSpatialReference>();
        crs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        if (crs->importFromWkt(m_output.crsWkt.c_str()) != OGRERR_NONE)
            return "the coordinate reference system cannot be read";
    }
    CPLStringList layerOptions;
    for (const std::string &option : m_format.layerOptions)
        layerOptions.AddString(option.c_str());
    const bool points = m_output.pointLayer;
    const OGRwkbGeometryType type = m_format.lineTable ? wkbNone : (points ? wkbPoint : wkbLineString);
    const std::string name = m_output.layerName.empty() ? stemOf(m_path) : m_output.layerName;
    m_layer = dataset->CreateLayer(name.c_str(), crs.get(), type, layerOptions.List());
    if (m_layer == nullptr)
        return gdalReason("the layer could not be created");

    // Columns: the source's (less those a result replaces), then the results.
    auto replacedByResult = [this](const std::string &name) {
        return std::ranges::any_of(m_output.results,
                                   [&](const ResultColumn &r) { return sameColumnName(r.name, name); });
    };
    std::vector<const AttributeColumn *> carried;
    if (m_output.source != nullptr) {
        for (const AttributeColumn &column : m_output.source->columns) {
            if (replacedByResult(column.name) || (m_format.lineTable && isCoordinateName(column.name, points)))
                continue;
            carried.push_back(&column);
        }
    }
    auto addCarried = [this](const AttributeColumn &column) {
        FieldSource source;
        source.column = &column;
        return addField(column.name, fieldTypeOf(column.kind), column.width, column.precision, source);
    };
    if (m_format.lineTable) {
        // The exchange form: Ref first when there is one, then the coordinates.
        const auto ref = std::ranges::find_if(carried, [](const AttributeColumn *c) { return sameColumnName(c->name, "Ref"); });
        if (ref != carried.end()) {
            addCarried(**ref);
            carried.erase(ref);
        }
        const char *names[] = {"x1", "y1", "x2", "y2"};
        for (int c = 0; c < (points ? 2 : 4); ++c) {
            FieldSource source;
            source.coordinate = c;
            if (!addField(points ? (c == 0 ? "x" : "y") : names[c], OFTReal, 0, 0, source))
                return gdalReason("the coordinate columns could not be created");
        }
    }
    for (const AttributeColumn *column : carried)
        addCarried(*column);
    for (const ResultColumn &column : m_output.results) {
        FieldSource source;
        source.result = &column;
        addField(column.name, column.whole ? OFTInteger64 : OFTReal, 0, 0, source);
    }
    if (m_fieldsRefused)
        m_result.notes.push_back(m_path + ": " + m_format.driver
                                 + " holds no attribute columns; only the geometry was written");

    const bool transaction = dataset->StartTransaction() == OGRERR_NONE;
    if (std::string failed = writeFeatures(); !failed.empty()) {
        if (transaction)
            dataset->RollbackTransaction();
        return failed;
    }
    if (transaction && dataset->CommitTransaction() != OGRERR_NONE)
        return gdalReason("the features could not be stored");

    CPLErrorReset();
    dataset.reset();   // closing writes what the driver still holds
    if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal)
        return gdalReason("the file could not be finished");
    return {};
}

LayerWriteResult LayerWriter::run()
{
    ensureGdal();
    StagedFiles staged;
    if (std::string failed = staged.open(m_path); !failed.empty()) {
        m_result.error = failed;
        return m_result;
    }
    if (std::string failed = write(staged.stagedPath()); !failed.empty()) {
        m_result.error = failed;
        m_result.notes.clear();
        return m_result;
    }
    if (std::string failed = staged.commit(companionsOf(m_format.driver)); !failed.empty()) {
        m_result.error = failed;
        m_result.notes.clear();
    }
    return m_result;
}

} // namespace

LayerWriteResult writeLayer(const std::string &path, const LayerFormat &format, const LayerOutput &output)
{
    return LayerWriter(path, format, output).run();
}

} // namespace vesk
