/*
 * Saves a project as a GeoPackage and loads it back. Writing goes to a staged file:
 * writeProjectFile first looks for foreign layers at the target, lets writeInto fill the staged
 * path, and commits it only when no error came back. The drawing's floats are kept in fields,
 * while the geometry shows GIS tools the position on the ground; readProjectFile therefore
 * rebuilds the drawing from the fields and takes only the precise world lines from the geometry.
 * Placement, CRS and source details travel as extra rows of the settings table, which the reader
 * removes again after use.
 */
#include "io/project_file.h"

#include "io/gdal_session.h"
#include "io/staged_files.h"

#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <variant>

namespace vesk {

namespace {

// Gives the shortest decimal that reads back as the same double, independent of the locale, so a
// placement survives saving exactly. 32 characters hold the longest such form.
std::string text(double value)
{
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, written.ptr);
}

// Accepts the text only if all of it is one finite number: an empty string, "1.5x" and "inf" all
// give nullopt. from_chars itself would take "inf", hence the separate test.
std::optional<double> number(const std::string &value)
{
    double v = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A point of the drawing where GIS tools see it.
std::pair<double, double> onGround(const ProjectFile &project, double x, double y)
{
    // Without a placement the drawing's own units are used with y negated, since y points down in
    // the drawing: (10, 20) is shown at (10, -20).
    if (!project.placement)
        return {x, -y};
    // toWorld works on lines, so the point is passed as both ends and one end is read back.
    const PreciseLine world = project.placement->toWorld(AxialLine{float(x), float(y), float(x), float(y)});
    return {world.x1, world.y1};
}

// Holds the zero-based position of a line's row in the table "source". The reader uses it as an
// index, so the order of that table's rows matters.
constexpr const char *SourceRowField = "SourceRow";
// Holds each source feature's own id. It is created first and so is field 0 of the table.
constexpr const char *SourceIdField = "vesk_source_fid";

// The table "source": one row per feature of the imported layer, its id first, then
// its attributes with their own names and kinds.
std::string writeSource(GDALDataset &dataset, const ProjectFile &project)
{
    // Its own key column is named so that a source field "fid" stays a field.
    const char *options[] = {"FID=vesk_row", nullptr};
    OGRLayer *source = dataset.CreateLayer("source", nullptr, wkbNone, const_cast<char **>(options));
    if (source == nullptr)
        return gdalReason("the project's layers could not be made");
    OGRFieldDefn id(SourceIdField, OFTInteger64);
    if (source->CreateField(&id) != OGRERR_NONE)
        return gdalReason("the source's fields could not be made");
    std::vector<const AttributeColumn *> columns;
    for (const AttributeColumn &column : project.sourceAttributes.columns) {
        // An attribute with this name would clash with the id field created above.
        if (sameColumnName(column.name, SourceIdField))
            continue;
        OGRFieldDefn field(column.name.c_str(), column.kind == AttributeKind::Integer ? OFTInteger64
                                                : column.kind == AttributeKind::Real  ? OFTReal
                                                                                      : OFTString);
        field.SetWidth(column.width);
        field.SetPrecision(column.precision);
        // A field the GeoPackage cannot hold is left out, not the project.
        if (source->CreateField(&field) != OGRERR_NONE) {
            // Clears the error left by the refused field, so that it is not taken for the reason
            // of a later failure.
            CPLErrorReset();
            continue;
        }
        // Only accepted columns are kept, so columns[c] is field c + 1 of the table. If the second
        // of three attributes is refused, the third becomes columns[1] and field 2.
        columns.push_back(&column);
    }
    // Ids and attributes may differ in length; the longer one decides, and the shorter one leaves
    // its field unset in the remaining rows.
    const std::size_t rows = std::max(project.sourceAttributes.rowCount, project.sourceFeatureIds.size());
    for (std::size_t r = 0; r < rows; ++r) {
        // Rows are created in index order because the reader numbers them in the order it meets
        // them.
        OGRFeature feature(source->GetLayerDefn());
        if (r < project.sourceFeatureIds.size())
            feature.SetField(0, static_cast<GIntBig>(project.sourceFeatureIds[r]));
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int at = static_cast<int>(c + 1);
            if (r >= columns[c]->values.size())
                continue;
            const AttributeValue &value = columns[c]->values[r];
            // A value that is neither a number nor text is written as null, which keeps it
            // distinct from 0 and from an empty string.
            if (const auto *whole = std::get_if<long long>(&value))
                feature.SetField(at, static_cast<GIntBig>(*whole));
            else if (const auto *real = std::get_if<double>(&value))
                feature.SetField(at, *real);
            else if (const auto *words = std::get_if<std::string>(&value))
                feature.SetField(at, words->c_str());
            else
                feature.SetFieldNull(at);
        }
        if (source->CreateFeature(&feature) != OGRERR_NONE)
            return gdalReason("source feature " + std::to_string(r + 1) + " could not be written");
    }
    return {};
}

// Builds the whole GeoPackage at the staged path and closes it. Returns an empty string on
// success, otherwise the reason.
std::string writeInto(const std::string &staged, const ProjectFile &project)
{
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    if (driver == nullptr)
        return "GDAL has no GeoPackage driver";
    CPLErrorReset();
    GDALDatasetUniquePtr dataset(driver->Create(staged.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset)
        return gdalReason("the GeoPackage could not be created");

    OGRSpatialReference crs;
    crs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // With no usable CRS the layers get a local Cartesian one, so GIS tools do not place them on
    // the earth. The project's own CRS text is stored separately in the settings when there is a
    // placement.
    if (project.crsWkt.empty() || crs.importFromWkt(project.crsWkt.c_str()) != OGRERR_NONE)
        crs.importFromWkt(R"(LOCAL_CS["Undefined Cartesian SRS"])");

    // One transaction covers every layer and row; SQLite would otherwise commit each insert by
    // itself, which is far slower.
    if (dataset->StartTransaction() != OGRERR_NONE)
        return gdalReason("the GeoPackage could not be written");
    OGRLayer *lines = dataset->CreateLayer("lines", &crs, wkbLineString, nullptr);
    OGRLayer *unlinks = dataset->CreateLayer("unlinks", &crs, wkbPoint, nullptr);
    OGRLayer *settings = dataset->CreateLayer("settings", nullptr, wkbNone, nullptr);
    if (!lines || !unlinks || !settings)
        return gdalReason("the project's layers could not be made");
    OGRFieldDefn ref("Ref", OFTInteger);
    if (lines->CreateField(&ref) != OGRERR_NONE)
        return gdalReason("the lines' fields could not be made");
    for (const char *name : {"x1", "y1", "x2", "y2"}) {
        OGRFieldDefn field(name, OFTReal);
        if (lines->CreateField(&field) != OGRERR_NONE)
            return gdalReason("the lines' fields could not be made");
    }
    // Source rows are written only when there is exactly one per line. An empty project also has
    // equal sizes (0 and 0), hence the second test.
    const bool withSource = project.sourceRowOfLine.size() == project.lines.size() && !project.lines.empty();
    if (withSource) {
        OGRFieldDefn row(SourceRowField, OFTInteger64);
        if (lines->CreateField(&row) != OGRERR_NONE)
            return gdalReason("the lines' fields could not be made");
    }
    for (const char *name : {"x", "y"}) {
        OGRFieldDefn field(name, OFTReal);
        if (unlinks->CreateField(&field) != OGRERR_NONE)
            return gdalReason("the unlinks' fields could not be made");
    }
    for (const char *name : {"key", "value"}) {
        OGRFieldDefn field(name, OFTString);
        if (settings->CreateField(&field) != OGRERR_NONE)
            return gdalReason("the settings' fields could not be made");
    }

    for (std::size_t i = 0; i < project.lines.size(); ++i) {
        const AxialLine &l = project.lines[i];
        OGRFeature feature(lines->GetLayerDefn());
        // Ref counts from 1, so the line at index 0 is Ref 1.
        feature.SetField("Ref", static_cast<int>(i + 1));
        // Widening a float to double is exact, so the reader's cast back gives the same drawing
        // coordinate.
        feature.SetField("x1", double(l.x1));
        feature.SetField("y1", double(l.y1));
        feature.SetField("x2", double(l.x2));
        feature.SetField("y2", double(l.y2));
        if (withSource && project.sourceRowOfLine[i] != ProjectFile::NoSourceRow)
            feature.SetField(SourceRowField, static_cast<GIntBig>(project.sourceRowOfLine[i]));
        // SetGeometryDirectly below hands this object to the feature, which then frees it; it must
        // not be deleted here.
        auto *line = new OGRLineString;
        // The stored world line is preferred because it has the full double precision; going back
        // from the drawing's floats would lose digits. It counts only together with a placement,
        // otherwise the drawing's own coordinates are used.
        if (i < project.worldLines.size() && project.placement) {
            const PreciseLine &w = project.worldLines[i];
            line->addPoint(w.x1, w.y1);
            line->addPoint(w.x2, w.y2);
        } else {
            const auto [ax, ay] = onGround(project, l.x1, l.y1);
            const auto [bx, by] = onGround(project, l.x2, l.y2);
            line->addPoint(ax, ay);
            line->addPoint(bx, by);
        }
        feature.SetGeometryDirectly(line);
        if (lines->CreateFeature(&feature) != OGRERR_NONE)
            return gdalReason("line " + std::to_string(i + 1) + " could not be written");
    }
    for (const Unlink &u : project.unlinks) {
        OGRFeature feature(unlinks->GetLayerDefn());
        feature.SetField("x", u.x);
        feature.SetField("y", u.y);
        // The geometry is for GIS tools; the reader takes an unlink from its x and y fields.
        const auto [gx, gy] = onGround(project, u.x, u.y);
        feature.SetGeometryDirectly(new OGRPoint(gx, gy));
        if (unlinks->CreateFeature(&feature) != OGRERR_NONE)
            return gdalReason("an unlink could not be written");
    }
    if (withSource) {
        if (std::string error = writeSource(*dataset, project); !error.empty())
            return error;
    }
    // Works on a copy, so the project's own settings stay as they are. "crs" and names starting
    // with "placement." or "source." are reserved: the reader strips them, so a caller's setting
    // of such a name would not come back.
    std::vector<std::pair<std::string, std::string>> all = project.settings;
    if (project.placement) {
        const MapPlacement &p = *project.placement;
        all.insert(all.end(), {{"placement.scale", text(p.scale)},
                               {"placement.worldLeft", text(p.worldLeft)},
                               {"placement.worldTop", text(p.worldTop)},
                               {"placement.offsetX", text(p.offsetX)},
                               {"placement.offsetY", text(p.offsetY)},
                               {"crs", project.crsWkt}});
    }
    if (withSource)
        all.insert(all.end(), {{"source.layer", project.sourceLayerName},
                               {"source.fromTable", project.sourceFromTable ? "1" : "0"}});
    for (const auto &[key, value] : all) {
        OGRFeature feature(settings->GetLayerDefn());
        feature.SetField("key", key.c_str());
        feature.SetField("value", value.c_str());
        if (settings->CreateFeature(&feature) != OGRERR_NONE)
            return gdalReason("a setting could not be written");
    }
    if (dataset->CommitTransaction() != OGRERR_NONE)
        return gdalReason("the GeoPackage could not be written");
    // Closing the dataset can still write, and reset returns no status. GDAL's error state is
    // cleared first so that a failure found afterwards belongs to the close.
    CPLErrorReset();
    dataset.reset();
    if (CPLGetLastErrorType() >= CE_Failure)
        return gdalReason("the GeoPackage could not be closed");
    return {};
}

// The name of a layer of an existing file that a project does not have, or "".
std::string otherLayerOf(const std::string &path)
{
    VSIStatBufL stat;
    // A path where nothing exists yet, or that is no regular file, has no layers to protect.
    if (VSIStatL(path.c_str(), &stat) != 0 || !VSI_ISREG(stat.st_mode))
        return {};
    CPLErrorReset();
    GDALDatasetUniquePtr dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    // Opening is only a probe here, so its error must not linger into the writing that follows.
    CPLErrorReset();
    if (!dataset)
        return {};
    for (OGRLayer *layer : dataset->GetLayers()) {
        const std::string name = layer->GetName();
        // These are the four layers writeInto and writeSource create. A new project layer must be
        // added here too, or saving over an existing project would be refused.
        if (name != "lines" && name != "unlinks" && name != "settings" && name != "source")
            return name;
    }
    return {};
}

} // namespace

Result<> writeProjectFile(const std::string &path, const ProjectFile &project)
{
    ensureGdal();
    // A project has a file of its own: one that holds other layers (the user's
    // data) is never replaced by it.
    if (std::string other = otherLayerOf(path); !other.empty())
        return Result<>::failure("it holds the layer \"" + other
                                 + "\", which is not part of a project; a project needs a file of its own");
    StagedFiles staged;
    if (Result<> opened = staged.open(path); !opened)
        return opened;
    // writeInto has closed the dataset by the time it returns, so the commit below handles a
    // finished file.
    if (std::string error = writeInto(staged.stagedPath(), project); !error.empty())
        return Result<>::failure(error);
    return staged.commit({});
}

Result<ProjectFile> readProjectFile(const std::string &path)
{
    ensureGdal();
    const auto failure = [&](const std::string &reason) { return Result<ProjectFile>::failure(path + ": " + reason); };
    // Limits opening to the GeoPackage driver, so other vector formats are refused even if they
    // have layers with the right names.
    const char *const drivers[] = {"GPKG", nullptr};
    // The error state is cleared once here and not again while reading, so the check at the end
    // covers the whole read.
    CPLErrorReset();
    GDALDatasetUniquePtr dataset(
        GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
    if (!dataset)
        return failure(gdalReason("not a GeoPackage"));
    OGRLayer *lines = dataset->GetLayerByName("lines");
    OGRLayer *settings = dataset->GetLayerByName("settings");
    if (lines == nullptr || settings == nullptr)
        return failure("not a VESK project (it has no layers \"lines\" and \"settings\")");

    ProjectFile project;
    const OGRFeatureDefn *settingFields = settings->GetLayerDefn();
    const int keyField = settingFields->GetFieldIndex("key"), valueField = settingFields->GetFieldIndex("value");
    if (keyField < 0 || valueField < 0)
        return failure("the settings table has no key and value");
    for (auto &feature : *settings)
        project.settings.emplace_back(feature->GetFieldAsString(keyField), feature->GetFieldAsString(valueField));

    const std::string keys[] = {"placement.scale", "placement.worldLeft", "placement.worldTop", "placement.offsetX",
                                "placement.offsetY"};
    // The scale setting marks that a placement was saved. When it is present all five numbers must
    // be valid; when it is absent the project has neither a placement nor a CRS.
    if (!project.setting(keys[0]).empty()) {
        MapPlacement p;
        // The order must match keys, since the loop pairs the two arrays by index.
        double *parts[] = {&p.scale, &p.worldLeft, &p.worldTop, &p.offsetX, &p.offsetY};
        for (std::size_t k = 0; k < 5; ++k) {
            const auto value = number(project.setting(keys[k]));
            if (!value)
                return failure("the setting " + keys[k] + " is not a number");
            *parts[k] = *value;
        }
        project.placement = p;
        project.crsWkt = project.setting("crs");
    }
    // Runs after the values above were taken, because setting() looks them up in this same list.
    std::erase_if(project.settings,
                  [](const auto &s) { return s.first.starts_with("placement.") || s.first == "crs"; });

    const OGRFeatureDefn *lineFields = lines->GetLayerDefn();
    int field[4];
    const char *names[] = {"x1", "y1", "x2", "y2"};
    for (int k = 0; k < 4; ++k) {
        field[k] = lineFields->GetFieldIndex(names[k]);
        if (field[k] < 0)
            return failure(std::string("the lines have no field ") + names[k]);
    }
    // Without this field sourceRowOfLine stays empty, which tells the code below to ignore any
    // source table. With it, the list gets one entry per line, in step with project.lines.
    const int rowField = lineFields->GetFieldIndex(SourceRowField);
    for (auto &feature : *lines) {
        if (rowField >= 0)
            project.sourceRowOfLine.push_back(feature->IsFieldSetAndNotNull(rowField)
                                                  ? static_cast<std::size_t>(feature->GetFieldAsInteger64(rowField))
                                                  : ProjectFile::NoSourceRow);
        float v[4];
        for (int k = 0; k < 4; ++k) {
            const double d = feature->GetFieldAsDouble(field[k]);
            // A null field would read as 0 and pass for a coordinate, so it is tested explicitly.
            // The bound lies just under the largest float, about 3.4028e38, so the cast below
            // cannot overflow.
            if (!feature->IsFieldSetAndNotNull(field[k]) || !std::isfinite(d) || std::abs(d) > 3.4e38)
                return failure("line feature " + std::to_string(feature->GetFID()) + " has no valid " + names[k]);
            v[k] = static_cast<float>(d);
        }
        project.lines.push_back({v[0], v[1], v[2], v[3]});
        // With a placement, worldLines gets one entry per line, so both lists share indexes. A
        // geometry that is no two-point line string is replaced by the position computed from the
        // drawing.
        if (project.placement) {
            const OGRGeometry *geometry = feature->GetGeometryRef();
            const auto *line = geometry ? dynamic_cast<const OGRLineString *>(geometry) : nullptr;
            if (line && line->getNumPoints() == 2)
                project.worldLines.push_back({line->getX(0), line->getY(0), line->getX(1), line->getY(1)});
            else
                project.worldLines.push_back(project.placement->toWorld(project.lines.back()));
        }
    }
    // The layer is optional: a file without it gives a project with no unlinks.
    if (OGRLayer *unlinks = dataset->GetLayerByName("unlinks")) {
        const int xf = unlinks->GetLayerDefn()->GetFieldIndex("x"), yf = unlinks->GetLayerDefn()->GetFieldIndex("y");
        if (xf < 0 || yf < 0)
            return failure("the unlinks have no x and y");
        for (auto &feature : *unlinks)
            project.unlinks.push_back({feature->GetFieldAsDouble(xf), feature->GetFieldAsDouble(yf)});
    }
    // The table is of use only if lines refer to its rows, so it is skipped when they carry no row
    // field.
    if (OGRLayer *source = dataset->GetLayerByName("source"); source && !project.sourceRowOfLine.empty()) {
        const OGRFeatureDefn *fields = source->GetLayerDefn();
        const int idField = fields->GetFieldIndex(SourceIdField);
        for (int f = 0; f < fields->GetFieldCount(); ++f) {
            if (f == idField)
                continue;
            const OGRFieldDefn *defn = fields->GetFieldDefn(f);
            const OGRFieldType type = defn->GetType();
            AttributeColumn column;
            column.name = defn->GetNameRef();
            // Types other than integers and reals, such as dates, are read in their text form.
            column.kind = type == OFTInteger || type == OFTInteger64 ? AttributeKind::Integer
                          : type == OFTReal                          ? AttributeKind::Real
                                                                     : AttributeKind::Text;
            column.width = defn->GetWidth();
            column.precision = defn->GetPrecision();
            project.sourceAttributes.columns.push_back(std::move(column));
        }
        for (auto &feature : *source) {
            // -1 stands for an id the table does not have.
            project.sourceFeatureIds.push_back(idField >= 0 ? feature->GetFieldAsInteger64(idField) : -1);
            // c counts the columns while f counts the fields. They drift apart by one after the id
            // field, so both loops must skip it in the same way.
            std::size_t c = 0;
            for (int f = 0; f < fields->GetFieldCount(); ++f) {
                if (f == idField)
                    continue;
                AttributeColumn &column = project.sourceAttributes.columns[c++];
                // A null still takes a place in the column, so values[r] belongs to row r in every
                // column.
                if (!feature->IsFieldSetAndNotNull(f))
                    column.values.emplace_back();
                else if (column.kind == AttributeKind::Integer)
                    column.values.emplace_back(static_cast<long long>(feature->GetFieldAsInteger64(f)));
                else if (column.kind == AttributeKind::Real)
                    column.values.emplace_back(feature->GetFieldAsDouble(f));
                else
                    column.values.emplace_back(std::string(feature->GetFieldAsString(f)));
            }
        }
        // Every row added one id, so the ids give the row count. A negative stored row has become
        // a huge unsigned number by now and is caught by the comparison with this count.
        project.sourceAttributes.rowCount = project.sourceFeatureIds.size();
        // A row past the table is no row.
        for (std::size_t &row : project.sourceRowOfLine)
            if (row != ProjectFile::NoSourceRow && row >= project.sourceAttributes.rowCount)
                row = ProjectFile::NoSourceRow;
        project.sourceLayerName = project.setting("source.layer");
        project.sourceFromTable = project.setting("source.fromTable") == "1";
    } else {
        // Row numbers without a table to point into are dropped.
        project.sourceRowOfLine.clear();
    }
    // Must follow the two setting() calls above, which would otherwise find nothing.
    std::erase_if(project.settings, [](const auto &s) { return s.first.starts_with("source."); });
    // Iterating over features simply stops at a read error, so a truncated table would look
    // complete; GDAL's error state is what tells the difference.
    if (CPLGetLastErrorType() >= CE_Failure)
        return failure(gdalReason("the file is damaged"));
    return project;
}

} // namespace vesk
