/*
 * Turns a map file into straight lines with attribute rows. readLayerLines routes by extension:
 * csv, tsv and txt go to the program's own table reader, the rest to GDAL. Text drawings are first
 * examined and sometimes replaced by an edited copy in memory; Shapefile sets are checked for
 * consistency. A LayerScanner then walks one chosen layer, and each feature it accepts passes
 * through readFeature, takeGeometry and takeLineString, which append to shared state: lines, a row
 * index per line and one attribute value per column. Faults come back as a message; splits, joins,
 * skips and dropped heights are counted for the notes.
 */
#include "layer_reader.h"

#include "drawing_scan.h"
#include "gdal_session.h"
#include "layer_formats.h"
#include "line_reader.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace vesk {
namespace {

constexpr std::array<const char *, 4> CoordinateNames = {"x1", "y1", "x2", "y2"};

// Infinity and NaN fail the first test, and a finite value such as 1e39 turns infinite once
// narrowed, as a float ends near 3.4e38.
bool withinFloatRange(double value)
{
    return std::isfinite(value) && !std::isinf(static_cast<float>(value));
}

// Words a refusal. wkbFlatten strips the Z and M variants, so a 3D polygon falls into the same
// case as a flat one.
std::string geometryName(OGRwkbGeometryType type)
{
    switch (wkbFlatten(type)) {
    case wkbPoint:
    case wkbMultiPoint:
        return "a point";
    case wkbPolygon:
    case wkbMultiPolygon:
    case wkbCurvePolygon:
    case wkbMultiSurface:
    case wkbPolyhedralSurface:
    case wkbTIN:
    case wkbTriangle:
        return "a polygon";
    case wkbGeometryCollection:
        return "a geometry collection";
    default:
        return std::string("a ") + OGRGeometryTypeToName(type);
    }
}

// Serves both the layer choice and the filter of drawing entities. wkbUnknown passes because a
// layer may declare no single type; its features are then judged one by one in takeGeometry.
bool holdsLines(OGRwkbGeometryType type)
{
    switch (wkbFlatten(type)) {
    case wkbUnknown:
    case wkbLineString:
    case wkbMultiLineString:
    case wkbCircularString:
    case wkbCompoundCurve:
    case wkbMultiCurve:
        return true;
    default:
        return false;
    }
}

// Null and unset fields become monostate, so they stay distinct from 0 and from an empty text. The
// kind must be the one kindOf gave for this field's column.
AttributeValue valueOf(const OGRFeature &feature, int field, AttributeKind kind)
{
    if (!feature.IsFieldSetAndNotNull(field))
        return std::monostate{};
    switch (kind) {
    case AttributeKind::Integer:
        return static_cast<long long>(feature.GetFieldAsInteger64(field));
    case AttributeKind::Real:
        return feature.GetFieldAsDouble(field);
    case AttributeKind::Text:
        break;
    }
    return std::string(feature.GetFieldAsString(field));
}

AttributeKind kindOf(OGRFieldType type)
{
    switch (type) {
    case OFTInteger:
    case OFTInteger64:
        return AttributeKind::Integer;
    case OFTReal:
        return AttributeKind::Real;
    default:
        return AttributeKind::Text;
    }
}

// An empty result means no usable reference system: none set, a placeholder, or a failed export.
std::string crsOf(const OGRLayer &layer)
{
    const OGRSpatialReference *crs = const_cast<OGRLayer &>(layer).GetSpatialRef();
    if (crs == nullptr)
        return {};
    // A GeoPackage written without a CRS reads back with one of its placeholders.
    const char *name = crs->GetName();
    if (name != nullptr && (EQUAL(name, "Undefined geographic SRS") || EQUAL(name, "Undefined Cartesian SRS")))
        return {};
    char *wkt = nullptr;
    const char *options[] = {"FORMAT=WKT2_2018", nullptr};
    std::string text;
    if (crs->exportToWkt(&wkt, options) == OGRERR_NONE && wkt != nullptr)
        text = wkt;
    CPLFree(wkt);
    return text;
}

// Reads one layer's features into lines; the first fault stops it.
class LayerScanner
{
public:
    // Keeps references to the layer and the limits, so both must outlive the scanner; run() moves
    // the collected lines out, so one scanner serves one run.
    LayerScanner(std::string path, OGRLayer &layer, bool drawing, std::string drawingLayer, StraightRuns runs,
                 double curveStep, const LayerReadLimits &limits)
        : m_path(std::move(path))
        , m_layer(layer)
        , m_drawing(drawing)
        , m_drawingLayer(std::move(drawingLayer))
        , m_runs(runs)
        , m_curveStep(curveStep)
        , m_limits(limits)
    {
    }

    // Entities already taken out of the drawing before GDAL read it.
    void addSkipped(std::size_t count) { m_skipped += count; }
    // The features to expect, for the progress of a layer that cannot count them.
    void expectFeatures(std::size_t count) { m_expected = count; }

    LayerReadResult run();

private:
    // readFeature, takeGeometry and takeLineString return false only after fail() has set m_error,
    // so a caller just passes the false on.
    bool readFeature(const OGRFeature &feature);
    bool takeGeometry(const OGRGeometry &geometry);
    bool takeLineString(const OGRLineString &line);
    bool fail(const std::string &reason);
    bool isDrawingLine(const OGRFeature &feature) const;

    std::string m_path;
    OGRLayer &m_layer;
    bool m_drawing; // a DXF: only LINE and polyline entities count
    std::string m_drawingLayer; // a DXF drawing layer to keep, or empty for all
    StraightRuns m_runs;
    double m_curveStep = 0; // degrees of arc per straight piece; 0: GDAL's own (4)
    const LayerReadLimits &m_limits;
    std::size_t m_expected = 0;
    LayerLines m_out;
    std::string m_error; // the first fault, or empty
    std::vector<AttributeKind> m_kinds;
    long long m_feature = 0;
    // Counts accepted features, so it is also the index of the row being filled.
    std::size_t m_row = 0;
    std::size_t m_split = 0;
    std::size_t m_linearised = 0;
    std::size_t m_flattened = 0;
    bool m_heightDropped = false; // this feature had a Z other than 0, or an M
    std::size_t m_skipped = 0;
    std::size_t m_joined = 0; // middle vertices of straight runs
};

bool LayerScanner::fail(const std::string &reason)
{
    m_error = m_path + ": layer " + m_layer.GetName() + ", feature " + std::to_string(m_feature) + ": " + reason;
    return false;
}

// Keeps a drawing entity when it is on the wanted drawing layer, has a line-like geometry and,
// where subclass markers exist, is marked as a line or polyline. A refusal here only skips the
// entity, whereas a wrong geometry in other formats stops the read.
bool LayerScanner::isDrawingLine(const OGRFeature &feature) const
{
    const OGRFeatureDefn &definition = *feature.GetDefnRef();
    if (!m_drawingLayer.empty()) {
        const int layerField = definition.GetFieldIndex("Layer");
        if (layerField < 0 || m_drawingLayer != feature.GetFieldAsString(layerField))
            return false;
    }
    const OGRGeometry *geometry = feature.GetGeometryRef();
    if (geometry == nullptr || !holdsLines(geometry->getGeometryType()))
        return false;
    const int classField = definition.GetFieldIndex("SubClasses");
    if (classField < 0 || !feature.IsFieldSetAndNotNull(classField))
        return true; // a drawing without subclass markers: its line geometries are lines
    const std::string classes = feature.GetFieldAsString(classField);
    // The character after the match must be a colon or the end, so "AcDbEntity:AcDbLine" is kept
    // while a longer class name that merely begins with AcDbLine is not.
    for (const char *kind : {"AcDbLine", "AcDbPolyline", "AcDb2dPolyline", "AcDb3dPolyline"}) {
        const std::size_t at = classes.find(kind);
        if (at != std::string::npos) {
            const std::size_t end = at + std::strlen(kind);
            if (end == classes.size() || classes[end] == ':')
                return true;
        }
    }
    return false;
}

// Builds the whole result: columns first, then one pass over the features, then the notes. A
// fault, a stop by goOn or too many lines returns a failure and none of the lines gathered so far.
LayerReadResult LayerScanner::run()
{
    LayerLines &out = m_out;
    out.layerName = m_layer.GetName();
    out.crsWkt = crsOf(m_layer);
    OGRFeatureDefn *definition = m_layer.GetLayerDefn();
    for (int i = 0; i < definition->GetFieldCount(); ++i) {
        const OGRFieldDefn *field = definition->GetFieldDefn(i);
        AttributeColumn column;
        column.name = field->GetNameRef();
        column.kind = kindOf(field->GetType());
        column.width = field->GetWidth();
        column.precision = field->GetPrecision();
        m_kinds.push_back(column.kind);
        out.attributes.columns.push_back(std::move(column));
    }

    // GDAL says what it could not read (a file cut short, a broken record) and
    // goes on with what it has: such a file is refused, not read short.
    const auto readFault = [this](const char *after) {
        return LayerReadResult::failure(m_path + ": layer " + m_layer.GetName() + ", " + after + ": "
                                        + gdalReason("the file could not be read"));
    };
    m_layer.ResetReading();
    // FALSE forbids a costly count, so a layer may answer -1; the number from expectFeatures then
    // stands in. It is used only for progress.
    const GIntBig counted = m_limits.goOn ? m_layer.GetFeatureCount(FALSE) : 0;
    const std::size_t total = counted > 0 ? static_cast<std::size_t>(counted) : m_expected;
    std::size_t features = 0;
    // Placed after the count and before the loop, so that only errors raised from here on count as
    // read faults.
    CPLErrorReset();
    for (auto &feature : m_layer) {
        m_feature = feature->GetFID();
        // goOn is asked at features 1024, 2048 and so on, and false from it ends the read. The
        // features are counted only when it is set.
        if (m_limits.goOn && ++features % 1024 == 0 && !m_limits.goOn(features, total))
            return LayerReadResult::failure(LayerReadStopped);
        if (m_out.lines.size() > m_limits.maxLines)
            return LayerReadResult::failure(m_path + ": layer " + m_layer.GetName() + ": more than "
                                            + std::to_string(m_limits.maxLines) + " lines" + m_limits.raise);
        // Tested right after each fetch, before the feature is used, as GDAL may hand over what it
        // salvaged from a broken record.
        if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal)
            return readFault(("feature " + std::to_string(m_feature)).c_str());
        if (m_drawing && !isDrawingLine(*feature)) {
            ++m_skipped;
            continue;
        }
        if (!readFeature(*feature))
            return LayerReadResult::failure(m_error);
    }
    // The same test again for an error that ended the iteration, which the check inside the loop
    // never sees.
    if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal)
        return readFault(m_row == 0 ? "its first feature" : ("after feature " + std::to_string(m_feature)).c_str());
    out.attributes.rowCount = m_row;

    const std::string where = m_path + ": layer " + out.layerName + ": ";
    if (m_split > 0)
        out.notes.push_back(where + std::to_string(m_split) + (m_split == 1 ? " feature" : " features")
                            + " of more than one segment split into one line per segment");
    if (m_linearised > 0)
        out.notes.push_back(where + std::to_string(m_linearised) + (m_linearised == 1 ? " curve" : " curves")
                            + " replaced by straight segments");
    if (m_flattened > 0)
        out.notes.push_back(where + "Z or M coordinates of " + std::to_string(m_flattened)
                            + (m_flattened == 1 ? " feature" : " features") + " dropped");
    if (m_joined > 0)
        out.notes.push_back(where + std::to_string(m_joined) + (m_joined == 1 ? " vertex" : " vertices")
                            + " in the middle of a straight run joined into one line");
    if (m_skipped > 0)
        out.notes.push_back(where + std::to_string(m_skipped) + (m_skipped == 1 ? " entity" : " entities")
                            + " that are not LINE or polyline entities skipped");
    return std::move(m_out);
}

// Adds one feature: its lines and the single attribute row they share. The row is appended only
// after the geometry succeeded, so columns, ids and row count grow together.
bool LayerScanner::readFeature(const OGRFeature &feature)
{
    const OGRGeometry *geometry = feature.GetGeometryRef();
    if (geometry == nullptr)
        return fail("no geometry");
    if (geometry->IsEmpty())
        return fail("empty geometry");
    // Starts afresh for each feature: any M counts as dropped, while Z is judged point by point in
    // takeLineString.
    m_heightDropped = geometry->IsMeasured();

    std::unique_ptr<OGRGeometry> linear;
    if (geometry->hasCurveGeometry()) {
        linear.reset(geometry->getLinearGeometry(m_curveStep));
        if (!linear)
            return fail("a curve that cannot be made of straight segments");
        // A curve type may hold only straight pieces (a MultiCurve of lines, as
        // some layers declare every feature): only real arcs count as replaced.
        if (geometry->hasCurveGeometry(TRUE))
            ++m_linearised;
        geometry = linear.get();
    }
    const std::size_t before = m_out.lines.size();
    if (!takeGeometry(*geometry))
        return false;
    if (m_out.lines.size() - before > 1)
        ++m_split;
    if (m_heightDropped)
        ++m_flattened;

    LayerLines &out = m_out;
    // resize fills only the new entries, so with 3 lines from row 0 and 1 from row 1 the list
    // reads 0, 0, 0, 1. A longer line whose points all coincide adds a row with no line.
    out.rowOfLine.resize(out.lines.size(), m_row);
    out.featureIds.push_back(m_feature);
    for (std::size_t c = 0; c < out.attributes.columns.size(); ++c)
        out.attributes.columns[c].values.push_back(valueOf(feature, static_cast<int>(c), m_kinds[c]));
    ++m_row;
    return true;
}

// Sends each part to takeLineString. Curve types do not reach this switch, since readFeature has
// already replaced them with straight ones; other types stop the read with their name.
bool LayerScanner::takeGeometry(const OGRGeometry &geometry)
{
    switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbLineString:
        return takeLineString(*geometry.toLineString());
    case wkbMultiLineString:
        for (const OGRLineString *part : *geometry.toMultiLineString()) {
            if (!takeLineString(*part))
                return false;
        }
        return true;
    default:
        return fail(geometryName(geometry.getGeometryType()) + ", not a line");
    }
}

// Appends the straight pieces of one point sequence. All coordinates are checked before the first
// line is added, so a refused part leaves none of its own lines behind.
bool LayerScanner::takeLineString(const OGRLineString &line)
{
    const int count = line.getNumPoints();
    if (count < 2)
        return fail("a line of fewer than two points");
    for (int i = 0; i < count; ++i) {
        if (!withinFloatRange(line.getX(i)) || !withinFloatRange(line.getY(i)))
            return fail("a coordinate beyond the range of a 32-bit float");
        // Drawings give Z = 0 everywhere; only a real height is worth a note.
        if (line.Is3D() && line.getZ(i) != 0)
            m_heightDropped = true;
    }
    std::vector<PreciseLine> &lines = m_out.lines;
    if (count == 2) {
        lines.push_back({line.getX(0), line.getY(0), line.getX(1), line.getY(1)});
        return true;
    }
    // One line per segment; a vertex in the middle of a straight run joins its
    // two pieces into one line, since collinear pieces never meet as lines.
    bool open = false;
    for (int i = 1; i < count; ++i) {
        const PreciseLine segment{line.getX(i - 1), line.getY(i - 1), line.getX(i), line.getY(i)};
        // A repeated point has no direction and would fail the joining test below; skipping it
        // leaves the run unbroken.
        if (segment.x1 == segment.x2 && segment.y1 == segment.y2)
            continue;
        // open is false until this call has added a line, which keeps lines.back() from being a
        // line of an earlier part or feature.
        if (open && m_runs == StraightRuns::Joined) {
            PreciseLine &last = lines.back();
            const double ax = last.x2 - last.x1, ay = last.y2 - last.y1;
            const double bx = segment.x2 - segment.x1, by = segment.y2 - segment.y1;
            // Cross product 0 means parallel, a positive dot product the same direction. For
            // (0,0), (2,0), (5,0) the products are 0 and 6, and the line becomes (0,0) to (5,0);
            // going back from (2,0) to (1,0) gives -2 and starts a new line. The comparison is
            // exact, so the slightest computed bend also ends the run.
            if (ax * by - ay * bx == 0 && ax * bx + ay * by > 0) {
                last.x2 = segment.x2;
                last.y2 = segment.y2;
                ++m_joined;
                continue;
            }
        }
        lines.push_back(segment);
        open = true;
    }
    return true;
}

// What a column of the exchange CSV holds: whole numbers, numbers, or text, by
// every value it has (empty ones are no value).
AttributeKind kindOfTexts(const std::vector<std::vector<std::string>> &rows, std::size_t column)
{
    // Both start true and can only turn false: 12 keeps both, 1.5 or 1e3 leaves number, and the
    // first non-number ends the scan with Text. A column without values stays Integer, where each
    // cell becomes monostate anyway.
    bool whole = true, number = true;
    for (const std::vector<std::string> &row : rows) {
        const std::string &text = row[column];
        if (text.empty())
            continue;
        long long integer = 0;
        const auto asWhole = std::from_chars(text.data(), text.data() + text.size(), integer);
        // The end pointer must reach the end of the text, so "12m" is no number; an integer too
        // large for long long fails here but may still pass as a real.
        whole = whole && asWhole.ec == std::errc() && asWhole.ptr == text.data() + text.size();
        double real = 0;
        const auto asReal = std::from_chars(text.data(), text.data() + text.size(), real);
        // from_chars also accepts inf and nan; isfinite makes such a column text.
        number = number && asReal.ec == std::errc() && asReal.ptr == text.data() + text.size() && std::isfinite(real);
        if (!number)
            return AttributeKind::Text;
    }
    return whole ? AttributeKind::Integer : AttributeKind::Real;
}

// Parses without checking the outcome, which holds because the kind comes from kindOfTexts over
// the same column, so each nonempty cell has already parsed in full.
AttributeValue valueOfText(const std::string &text, AttributeKind kind)
{
    if (text.empty())
        return std::monostate{};
    switch (kind) {
    case AttributeKind::Integer: {
        long long integer = 0;
        std::from_chars(text.data(), text.data() + text.size(), integer);
        return integer;
    }
    case AttributeKind::Real: {
        double real = 0;
        std::from_chars(text.data(), text.data() + text.size(), real);
        return real;
    }
    default:
        return text;
    }
}

// The exchange CSV, read by the program's own line reader (the one reader of
// it): x1..y2 make the lines, the other columns are attributes.
LayerReadResult readLineTable(const std::string &path, char separator)
{
    LineTable table;
    table.separator = separator;
    LineReadResult read = readLinesFile(path, LineSources::RegularFilesOnly, &table);
    if (!read)
        return LayerReadResult::failure(read.error());
    LayerLines out;
    out.layerName = lowerExtension(path).empty() ? path : path.substr(path.find_last_of('/') + 1);
    out.layerName = out.layerName.substr(0, out.layerName.find_last_of('.'));
    out.lines = std::move(*read);
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        AttributeColumn column;
        column.name = table.columns[c];
        column.kind = kindOfTexts(table.rows, c);
        for (const std::vector<std::string> &row : table.rows)
            column.values.push_back(valueOfText(row[c], column.kind));
        out.attributes.columns.push_back(std::move(column));
    }
    // Each line is its own row here; its id is the number in textLines, or its position counted
    // from 1 where that list is shorter.
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
        out.rowOfLine.push_back(i);
        out.featureIds.push_back(i < table.textLines.size() ? table.textLines[i] : static_cast<long long>(i + 1));
    }
    out.attributes.rowCount = out.lines.size();
    out.fromTable = true;
    return out;
}

// The first bytes of a file (all of it by default), or none when it cannot be read.
std::optional<std::string> bytesOf(const std::string &path, std::size_t most = std::string::npos)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string bytes;
    if (most == std::string::npos) {
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } else {
        bytes.resize(most);
        file.read(bytes.data(), static_cast<std::streamsize>(most));
        bytes.resize(static_cast<std::size_t>(file.gcount()));
    }
    return bytes;
}

// The companion of a Shapefile's .shp with another extension, in the case it has.
std::optional<std::string> companionBytes(const std::string &shp, const std::string &extension,
                                          std::size_t most = std::string::npos)
{
    // Cuts the last three characters, so the path must end in shp in some case; the dot stays on
    // the stem.
    const std::string stem = shp.substr(0, shp.size() - 3);
    std::string upper = extension;
    std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const std::string &ext : {extension, upper})
        if (auto bytes = bytesOf(stem + ext, most))
            return bytes;
    return std::nullopt;
}

// Reads four bytes, highest first, so 00 00 00 32 gives 50; the caller makes sure that all four
// lie inside the string.
std::uint32_t bigEndian(const std::string &bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Whether the three files of a Shapefile belong together: the index ends where
// the shapes end, and the table has a row for each. GDAL reads a set mixed from
// two without a word, as many lines as the shortest member holds.
std::string shapefileMismatch(const std::string &shp)
{
    struct stat shapes {
    };
    const std::optional<std::string> index = companionBytes(shp, "shx");
    const std::optional<std::string> table = companionBytes(shp, "dbf", 8);
    // With a file missing or shorter than its 100-byte header nothing can be compared, and the
    // empty result means no mismatch was found.
    if (::stat(shp.c_str(), &shapes) != 0 || shapes.st_size < 100 || !index || index->size() < 100)
        return {};
    const auto shapeBytes = static_cast<std::size_t>(shapes.st_size);
    // After the header the index has 8 bytes per shape: an offset and a length.
    const std::size_t records = (index->size() - 100) / 8;
    std::size_t end = 100;
    if (records > 0) {
        const std::size_t last = 100 + (records - 1) * 8;
        // Both numbers count 16-bit words, and 4 more words are the record's own header. An offset
        // of 50 and a length of 40 give (50 + 4 + 40) * 2 = 188, so the .shp must be 188 bytes
        // long. Only the last record is looked at.
        end = (static_cast<std::size_t>(bigEndian(*index, last)) + 4 + bigEndian(*index, last + 4)) * 2;
    }
    if (end != shapeBytes)
        return "its .shx indexes " + std::to_string(records) + " shapes, which end at byte " + std::to_string(end)
               + " of the .shp's " + std::to_string(shapeBytes) + ": the files are not of one set";
    if (table && table->size() >= 8) {
        const auto *b = reinterpret_cast<const unsigned char *>(table->data());
        // Lowest byte first: 2C 01 00 00 is 44 + 256 = 300 rows. The top byte is widened before
        // its shift, which would otherwise reach an int's sign bit.
        const std::size_t rows = b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<std::size_t>(b[7]) << 24);
        if (rows != records)
            return "its .dbf has " + std::to_string(rows) + " rows for " + std::to_string(records)
                   + " shapes: the files are not of one set";
    }
    return {};
}

std::string layerList(GDALDataset &dataset)
{
    std::string list;
    for (OGRLayer *layer : dataset.GetLayers()) {
        if (!list.empty())
            list += ", ";
        list += layer->GetName();
        list += std::string(" (") + OGRGeometryTypeToName(layer->GetGeomType()) + ")";
    }
    return list.empty() ? "none" : list;
}

// Whether GDAL would read the file as a text drawing: a .dxf, or a file that
// opens as one (its first section named near its start), binary ones aside.
bool looksLikeTextDrawing(const std::string &path, const std::string &extension)
{
    const std::optional<std::string> start = bytesOf(path, 4096);
    // A binary drawing holds NUL bytes by nature, its opening mark included, so it must not reach
    // the NUL test that text drawings face.
    if (!start || start->starts_with(BinaryDrawingSentinel))
        return false;
    if (extension == "dxf")
        return true;
    return start->find("SECTION") != std::string::npos
           && (start->find("HEADER") != std::string::npos || start->find("ENTITIES") != std::string::npos
               || start->find("TABLES") != std::string::npos);
}

// A drawing's text kept in GDAL's memory files while it is read.
class DrawingText
{
public:
    DrawingText() = default;
    // A copy would unlink the same path twice and leave GDAL pointing at the other object's
    // buffer.
    DrawingText(const DrawingText &) = delete;
    DrawingText &operator=(const DrawingText &) = delete;
    ~DrawingText()
    {
        if (!m_path.empty())
            VSIUnlink(m_path.c_str());
    }

    // The text, its last line ended when a lone carriage return ends it.
    void open(std::string text, std::size_t curves)
    {
        // Atomic, so reads on several threads get distinct names among GDAL's process-wide memory
        // files.
        static std::atomic<unsigned> made{0};
        // The old file goes before m_text is replaced, since it reads straight from that buffer; a
        // dataset open on it must be closed by then.
        if (!m_path.empty())
            VSIUnlink(m_path.c_str());
        m_text = std::move(text);
        if (m_text.ends_with('\r'))
            m_text += '\n';
        m_curves = curves;
        m_path = "/vsimem/vesk-drawing-" + std::to_string(made++) + ".dxf";
        // FALSE leaves the buffer with this object, so m_text must stay unchanged while the file
        // exists. Closing the handle does not remove the file, only VSIUnlink does.
        VSIFCloseL(VSIFileFromMemBuffer(m_path.c_str(), reinterpret_cast<GByte *>(m_text.data()),
                                        static_cast<vsi_l_offset>(m_text.size()), FALSE));
    }

    const std::string &path() const { return m_path; }
    std::size_t curves() const { return m_curves; }

private:
    std::string m_text;
    std::string m_path;
    std::size_t m_curves = 0;
};

} // namespace

// A table of lines returns early. Other files pass the text checks, the opening by GDAL, the
// checks that depend on the driver, the choice of a layer and then the scan; messages name the
// user's path even when GDAL read a copy in memory.
LayerReadResult readLayerLines(const std::string &path, const std::string &layerName, StraightRuns runs,
                               double curveStepDegrees, const LayerReadLimits &limits)
{
    ensureGdal();
    struct stat info {
    };
    if (::stat(path.c_str(), &info) != 0)
        return LayerReadResult::failure(path + ": " + std::strerror(errno));

    const std::string extension = lowerExtension(path);
    const bool table = extension == "csv" || extension == "tsv" || extension == "txt";
    if (table && S_ISDIR(info.st_mode))
        return LayerReadResult::failure(path + ": " + std::strerror(EISDIR));
    if (table && !layerName.empty())
        return LayerReadResult::failure(path + ": a table of lines has no layers to choose from (--layer '" + layerName
                                        + "')");
    if (table)
        return readLineTable(path, extension == "csv" ? ',' : '\t');
    // GDAL's reader of text drawings never ends on a NUL byte inside one, nor on
    // one whose last line ends in a lone carriage return: the first is refused
    // before GDAL sees it, the second given a line end.
    std::optional<std::string> drawingBytes;
    // Folders are left out because some map formats are folders, which GDAL opens itself.
    if (!S_ISDIR(info.st_mode) && looksLikeTextDrawing(path, extension)) {
        drawingBytes = bytesOf(path);
        if (const std::size_t nul = drawingBytes ? drawingBytes->find('\0') : std::string::npos;
            nul != std::string::npos)
            return LayerReadResult::failure(path + ": byte " + std::to_string(nul + 1)
                                            + " is a NUL, which a text drawing cannot hold");
    }
    CPLErrorReset();
    DrawingText drawingText; // outlives the dataset that may read it
    if (drawingBytes && drawingBytes->ends_with('\r'))
        drawingText.open(*drawingBytes, 0);
    const std::string opened = drawingText.path().empty() ? path : drawingText.path();
    GDALDatasetUniquePtr dataset(GDALDataset::Open(opened.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!dataset) {
        if (::access(path.c_str(), R_OK) != 0)
            return LayerReadResult::failure(path + ": " + std::strerror(errno));
        return LayerReadResult::failure(path + ": " + gdalReason("not a map file that GDAL can read"));
    }

    // The extension is tested too, because the companions are found by cutting it off the path.
    if (std::string(dataset->GetDriver()->GetDescription()) == "ESRI Shapefile" && lowerExtension(path) == "shp")
        if (const std::string mismatch = shapefileMismatch(path); !mismatch.empty())
            return LayerReadResult::failure(path + ": " + mismatch);
    const bool drawing = std::string(dataset->GetDriver()->GetDescription()) == "DXF";
    std::size_t expected = 0;
    if (drawing) {
        // Bytes already read are moved; otherwise the file is read now, which covers a drawing
        // that the first look did not take for text. A binary one gives no scan, and the checks
        // below are passed over.
        const std::optional<std::string> bytes = drawingBytes ? std::move(drawingBytes) : bytesOf(path);
        const std::optional<DrawingScan> scan = bytes ? scanDrawing(*bytes) : std::nullopt;
        if (scan && scan->brokenLine > 0)
            return LayerReadResult::failure(path + ": line " + std::to_string(scan->brokenLine) + ": the group code '"
                                            + scan->brokenCode.substr(0, 40) + "' is not a number");
        // Compared as double, since nested references multiply: 1000 references to a block of 1000
        // references to a block of 1000 lines draw 10^9 entities. Checking before the features are
        // walked makes an oversized drawing fail early.
        if (scan && scan->expandedEntities > static_cast<double>(limits.maxLines)) {
            char count[32];
            std::snprintf(count, sizeof count, "%.0f", scan->expandedEntities);
            return LayerReadResult::failure(path + ": its block references would draw " + count
                                            + " entities, more than " + std::to_string(limits.maxLines) + " lines"
                                            + limits.raise);
        }
        // Within range for the cast, as anything above maxLines has already returned.
        if (scan)
            expected = static_cast<std::size_t>(scan->expandedEntities);
        // A drawing of release 12 or before marks no entity's kind: GDAL gives its
        // circles and arcs as plain line strings, so they are taken out here.
        if (scan && !scan->subclassMarkers && scan->curves > 0) {
            // Closed first, because it may still read the buffer that open() is about to replace.
            dataset.reset();
            drawingText.open(drawingWithoutCurves(*bytes), scan->curves);
            dataset.reset(GDALDataset::Open(drawingText.path().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
            if (!dataset)
                return LayerReadResult::failure(path + ": " + gdalReason("not a map file that GDAL can read"));
        }
    }
    OGRLayer *chosen = nullptr;
    std::string drawingLayer;
    if (!layerName.empty()) {
        chosen = dataset->GetLayerByName(layerName.c_str());
        // In a drawing, --layer may name one of its own layers.
        if (chosen == nullptr && drawing && dataset->GetLayerCount() > 0) {
            chosen = dataset->GetLayer(0);
            drawingLayer = layerName;
        }
        if (chosen == nullptr)
            return LayerReadResult::failure(path + ": no layer named '" + layerName
                                            + "' (layers: " + layerList(*dataset) + ")");
    } else {
        for (OGRLayer *layer : dataset->GetLayers()) {
            if (holdsLines(layer->GetGeomType())) {
                chosen = layer;
                break;
            }
        }
        if (chosen == nullptr)
            return LayerReadResult::failure(path + ": no layer of lines (layers: " + layerList(*dataset) + ")");
    }
    LayerScanner scanner(path, *chosen, drawing, drawingLayer, runs, curveStepDegrees, limits);
    // Curves cut from the text never reach the scanner, yet belong in its skipped count; the
    // number is 0 when none were cut.
    scanner.addSkipped(drawingText.curves());
    scanner.expectFeatures(expected);
    LayerReadResult read = scanner.run();
    // A misspelt drawing layer is not noticed when the layer is chosen, so an empty outcome is
    // turned into an error here.
    if (read && drawing && !drawingLayer.empty() && read->lines.empty())
        return LayerReadResult::failure(path + ": no lines on the drawing layer '" + drawingLayer + "'");
    // GDAL names the copy it read; the user knows the file.
    if (!read && !drawingText.path().empty()) {
        std::string message = read.error();
        for (std::size_t at = 0; (at = message.find(drawingText.path(), at)) != std::string::npos; at += path.size())
            message.replace(at, drawingText.path().size(), path);
        return LayerReadResult::failure(message);
    }
    return read;
}

} // namespace vesk
