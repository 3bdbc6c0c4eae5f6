// The menu commands that bring in a GIS or CAD layer and write the drawing back to one.

#include "windows/form1.h"

#include "analysis/depth_progress.h"
#include "io/crs_units.h"
#include "io/georeferenced_picture.h"
#include "io/layer_formats.h"
#include "io/layer_writer.h"
#include "io/map_projection.h"
#include "io/measure_columns.h"
#include "io/result_layers.h"
#include "platform/picture_box.h"
#include "windows/background_run.h"
#include "windows/imported_map.h"
#include "windows/main_layout.h"
#include "windows/picture_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

namespace vesk {

namespace {

const QString LayerOpenFilter = QStringLiteral(
    "GIS and CAD layers (*.gpkg, *.shp, *.geojson, *.dxf, *.mif, *.csv, *.osm)|*.gpkg; *.shp; *.geojson; "
    "*.json; *.dxf; *.mif; *.tab; *.csv; *.tsv; *.fgb; *.gml; *.kml; *.sqlite; *.osm; *.pbf");
const QString LayerSaveFilter =
    QStringLiteral("GeoPackage (*.gpkg)|*.gpkg|Shapefile (*.shp)|*.shp|GeoJSON (*.geojson)|*.geojson|"
                   "DXF (*.dxf)|*.dxf|MapInfo (*.mif)|*.mif|CSV (*.csv)|*.csv");

const QString GeoreferencedPictureFilter =
    QStringLiteral("Pictures on the ground (*.tif, *.png, *.jpg with a world file)|*.tif; *.tiff; *.png; *.jpg; "
                   "*.jpeg; *.gif; *.bmp");

// The map keeps this many pixels clear around an imported map.
constexpr double ImportMarginPixels = 15;

QString cannotWrite(const QString &file, const std::string &reason)
{
    return QStringLiteral("The file \"%1\" could not be written: %2.")
        .arg(QDir::toNativeSeparators(file), QString::fromLocal8Bit(reason.c_str()));
}

// A name without a layer extension becomes a GeoPackage.
QString layerFileName(const QString &chosen)
{
    if (layerFormatForName(QFile::encodeName(chosen).toStdString()))
        return chosen;
    return chosen
           + (QFileInfo(chosen).fileName().endsWith(QLatin1Char('.')) ? QStringLiteral("gpkg")
                                                                      : QStringLiteral(".gpkg"));
}

} // namespace

std::optional<LayerReadResult> Form1::readLayerInBackground(const std::string &path)
{
    // The reading owns its result: a reading that GDAL never finishes (a
    // broken drawing) is given up when the user cancels, and goes on alone.
    auto result = std::make_shared<LayerReadResult>(LayerReadResult::failure(std::string()));
    constexpr int Steps = 1000;
    startProgress(Steps);
    bool finished = false;
    try {
        finished = m_run->runAbandonable(
            [result, path](const DepthProgress &report) {
                LayerReadLimits limits;
                limits.goOn = [&report](std::size_t read, std::size_t total) {
                    return report(std::min(read, total), total) == ProgressAnswer::GoOn;
                };
                *result = readLayerLines(path, {}, StraightRuns::Joined, 0, limits);
            },
            [this](std::size_t done, std::size_t total) { showProgress(done, total, Steps); });
    } catch (const std::bad_alloc &) {
        endProgress();
        m_dialogs.fileError(this, QStringLiteral("Importing Lines"),
                            QStringLiteral("There is not enough memory to read this file."));
        return std::nullopt;
    }
    endProgress();
    if (!finished)
        return std::nullopt;
    return std::move(*result);
}

void Form1::mnuImportLines_Click()
{
    const QString title = QStringLiteral("Importing Lines");
    menuMessage(title, QStringLiteral(
                           "This lets you bring in the lines of a GIS layer, a CAD drawing or an OpenStreetMap file "
                           "(GeoPackage, Shapefile, GeoJSON, DXF, MapInfo, CSV or .osm), fitted into the map window."));
    m_ui.CommonDialog1.filter = LayerOpenFilter;
    const std::optional<QString> chosen = m_dialogs.showOpen(this, m_ui.CommonDialog1);
    if (!chosen)
        return;
    std::optional<LayerReadResult> reading = readLayerInBackground(QFile::encodeName(*chosen).toStdString());
    if (!reading)
        return;
    LayerReadResult &read = *reading;
    // Lengths and junctions in degrees would mean nothing: such a map comes in
    // projected to its UTM zone, and the user is told.
    if (!read) {
        m_dialogs.fileError(this, title, QString::fromStdString(read.error()));
        return;
    }
    const Result<std::string> projected = projectToMetres(*read, {});
    if (!projected) {
        m_dialogs.fileError(this, title, *chosen + QStringLiteral(": ") + QString::fromStdString(projected.error()));
        return;
    }
    if (!projected->empty())
        m_dialogs.message(this, title, QString::fromStdString(*projected));
    if (m_state.LineCount() > 0
        && !m_dialogs.askYesNo(this, title,
                               QStringLiteral("Replace the axial lines of the map with those of the file?"))) {
        return;
    }
    if (!keepChangesBefore(title))
        return;

    // A picture the user opened as the base map stays under the lines when they
    // say so; else a plain white map the size of the window, until a base map
    // is opened.
    const QImage blank = whiteMapPicture();
    const bool keepPicture =
        !m_baseMap.path.isEmpty() && !m_baseMap.georeferenced
        && m_dialogs.askYesNo(this, title,
                              QStringLiteral("Keep the base map picture under the imported lines? (No puts them "
                                             "on a plain white map.)"));
    if (!keepPicture) {
        m_ui.Picture1->setPicture(blank);
        m_baseMap = {QString(), true, false};
        m_state.PreviewScale = previewScaleFor(m_ui.Picture2->widthTwips(), m_ui.Picture1->widthTwips());
        m_ui.frmBasicMap->clear();
        m_ui.frmBasicMap->put(*m_ui.Picture1);
    }

    // A new project holding the file's lines.
    auto imported = std::make_shared<ImportedMap>();
    imported->placement = fitMapInto(read->lines, blank.width() * 15.0, blank.height() * 15.0, ImportMarginPixels * 15);
    imported->worldLines = std::move(read->lines);
    imported->source = std::move(*read);
    for (const PreciseLine &line : imported->worldLines)
        imported->mapLines.push_back(imported->placement.toMap(line));
    imported->index();
    std::vector<AxialLine> lines = imported->mapLines;
    m_importedMap = std::move(imported);
    newDrawing(std::move(lines), QStringLiteral("Import Lines"));
}

LayerOutput Form1::groundLayer() const
{
    LayerOutput output;
    const ImportedMap *imported = m_importedMap.get();
    for (const AxialLine &line : m_state.Lines) {
        const std::ptrdiff_t index = imported ? imported->importedIndexOf(line) : -1;
        if (index >= 0) {
            output.lines.push_back(imported->worldLines[index]);
            output.sourceRow.push_back(imported->source.rowOfLine[index]);
        } else {
            output.lines.push_back(imported ? imported->placement.toWorld(line)
                                            : PreciseLine{line.x1, line.y1, line.x2, line.y2});
            output.sourceRow.push_back(std::numeric_limits<std::size_t>::max());
        }
    }
    if (imported) {
        output.source = &imported->source.attributes;
        output.crsWkt = imported->source.crsWkt;
        if (!imported->source.fromTable)
            addSourceFeatureIds(output, imported->source.featureIds);
    }
    return output;
}

std::vector<PreciseLine> Form1::groundLines() const
{
    // A georeferenced picture under a drawing of the window's own gives it a
    // ground but no lines read in double: that drawing stays in twips.
    if (!m_importedMap || m_importedMap->worldLines.empty())
        return {};
    return groundLayer().lines;
}

std::optional<double> Form1::metresPerMapPixel() const
{
    if (!m_importedMap || !(m_importedMap->placement.scale > 0))
        return std::nullopt;
    const std::optional<double> unit = metresPerUnit(m_importedMap->source.crsWkt);
    if (!unit)
        return std::nullopt;
    return TwipsPerPixel / m_importedMap->placement.scale * *unit;
}

QImage Form1::whiteMapPicture() const
{
    const int border = m_ui.Picture1->borderPixels();
    QImage blank(m_ui.Picture1->widthTwips() / TwipsPerPixel - 2 * border,
                 m_ui.Picture1->heightTwips() / TwipsPerPixel - 2 * border, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return blank;
}

void Form1::mnuOpenBaseMap_Click()
{
    const QString title = QStringLiteral("Opening a Base Map");
    menuMessage(title, QStringLiteral("This lets you open a picture that knows where it lies on the ground (a "
                                      "GeoTIFF, or a picture with a world file beside it) as the base map: under an "
                                      "imported map in its coordinates, or with the lines drawn over it kept in its "
                                      "coordinates."));
    m_ui.CommonDialog1.filter = GeoreferencedPictureFilter;
    const std::optional<QString> chosen = m_dialogs.showOpen(this, m_ui.CommonDialog1);
    if (!chosen)
        return;
    placeGeoreferencedBaseMap(*chosen, title);
}

bool Form1::placeGeoreferencedBaseMap(const QString &path, const QString &title)
{
    const Result<GeoreferencedPicture> read = readGeoreferencedPicture(QFile::encodeName(path).toStdString());
    if (!read) {
        m_dialogs.fileError(this, title, QString::fromLocal8Bit(read.error().c_str()));
        return false;
    }
    const GeoreferencedPicture &geo = *read;
    QImage raster(geo.width, geo.height, QImage::Format_ARGB32);
    for (int row = 0; row < geo.height; ++row)
        std::memcpy(raster.scanLine(row), geo.pixels.data() + static_cast<std::size_t>(row) * geo.width,
                    static_cast<std::size_t>(geo.width) * 4);

    // Where the picture's corners fall in the drawing.
    if (!m_importedMap) {
        // A drawing of its own takes the picture's ground: one pixel of it to
        // one pixel of the map, its top-left corner at the map's.
        auto imported = std::make_shared<ImportedMap>();
        imported->placement = MapPlacement{TwipsPerPixel / geo.pixelSize, geo.left, geo.top, 0, 0};
        imported->source.crsWkt = geo.crsWkt;
        imported->index();
        m_importedMap = std::move(imported);
    }
    const MapPlacement &placement = m_importedMap->placement;
    const AxialLine corners = placement.toMap(
        PreciseLine{geo.left, geo.top, geo.left + geo.width * geo.pixelSize, geo.top - geo.height * geo.pixelSize});
    const QRectF target(QPointF(corners.x1 / TwipsPerPixel, corners.y1 / TwipsPerPixel),
                        QPointF(corners.x2 / TwipsPerPixel, corners.y2 / TwipsPerPixel));
    QImage base;
    if (target == QRectF(0, 0, geo.width, geo.height)) {
        base = QImage(raster.size(), QImage::Format_RGB32);
        base.fill(Qt::white);
        QPainter(&base).drawImage(0, 0, raster);
    } else {
        // Under an imported map: white where the picture does not reach.
        base = whiteMapPicture();
        QPainter painter(&base);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, raster);
    }
    showBaseMap(base);
    m_baseMap = {path, false, true};
    // The lines over the new picture.
    drawingChanged();
    return true;
}

void Form1::mnuLinesMeasures_Click()
{
    const QString title = QStringLiteral("Saving the Lines with Measures");
    menuMessage(title, QStringLiteral("This lets you save the axial lines with the values of the last axial analysis "
                                      "as a GIS layer or CAD drawing, on the coordinates of the imported map."));
    m_ui.CommonDialog1.filter = LayerSaveFilter;
    const std::optional<QString> chosen = m_dialogs.chooseSaveTarget(this, m_ui.CommonDialog1, layerFileName);
    if (!chosen)
        return;
    const QString target = *chosen;
    const std::optional<LayerFormat> format = layerFormatForName(QFile::encodeName(target).toStdString());
    if (!format)
        return; // the name rule always gives a layer extension

    LayerOutput output = groundLayer();
    // The values of the last axial analysis, while the lines drawn are the ones it
    // analysed: after an undo or a deletion they belong to other lines, and a line
    // drawn since would take the value of one undone.
    if (m_state.LineCount() > 0 && m_state.LineAccess.size() >= static_cast<std::size_t>(m_state.LineCount())
        && m_state.Lines == m_analysedLines) {
        ResultColumn access{"Access", {}, false};
        for (int i = 1; i <= m_state.LineCount(); ++i)
            access.values.push_back(valueAt(m_state.LineAccess, i));
        output.results.push_back(std::move(access));
    }
    // Every measure of the lines, while the junctions found are the drawing's; lengths
    // in the layer's own units.
    // A long one runs under the progress bar; cancelled, nothing is written.
    if (m_state.JunctionsFound != 0 && m_state.LineCount() >= 2) {
        const std::optional<MeasureTable> table = lineMeasures(output.lines);
        if (!table)
            return;
        std::vector<ResultColumn> measures = measureColumns(*table);
        std::move(measures.begin(), measures.end(), std::back_inserter(output.results));
    }

    const LayerWriteResult written = writeLayer(QFile::encodeName(target).toStdString(), *format, output);
    if (!written)
        m_dialogs.fileError(this, title, cannotWrite(target, written.error()));
}

} // namespace vesk
