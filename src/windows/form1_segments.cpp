// Segment analysis: the axial map cut into segments, their angular measures and the
// window that shows them.

#include "windows/form1.h"

#include "analysis/segment_measures.h"
#include "export/file_writer.h"
#include "export/measure_records.h"
#include "io/crs_units.h"
#include "io/layer_formats.h"
#include "io/layer_writer.h"
#include "io/measure_columns.h"
#include "io/result_layers.h"
#include "maps/measure_colour_map.h"
#include "maps/result_drawing.h"
#include "platform/file_messages.h"
#include "platform/picture_box.h"
#include "windows/disconnected_lines_warning.h"
#include "windows/guidance_panel.h"
#include "windows/imported_map.h"
#include "windows/picture_store.h"
#include "windows/result_window.h"

#include <QFile>
#include <QTextEdit>

#include <algorithm>
#include <limits>

namespace vesk {

namespace {

// Cuts the axial map at its junctions, measures the angular depth of the segments and shows one
// measure at a time as a colour map. A run checks the lines, settings and radii, finds the
// junctions if they are stale, measures under the progress bar and stores the outcome in
// m_segments. The result window keeps no result of its own here: its callbacks read m_segments
// when they are called, so a later run reaches an open window without new connections. Saving
// starts from the same stored result, not from a new analysis.
const QString SegmentTitle = QStringLiteral("Segment Analysis");

// Metric leaves the switch for the last return, which also gives a value outside the enumeration a
// defined answer.
SegmentRadiusKind radiusKindOf(SegmentSettings::RadiusType type)
{
    switch (type) {
    case SegmentSettings::RadiusType::Steps:
        return SegmentRadiusKind::Steps;
    case SegmentSettings::RadiusType::Angular:
        return SegmentRadiusKind::Angular;
    case SegmentSettings::RadiusType::Metric:
        break;
    }
    return SegmentRadiusKind::Metric;
}

// The measure a segment window shows first: integration over the whole map when it
// was asked for, else at the first radius.
std::string firstMeasure(const MeasureTable &table)
{
    // The exact name is sought through the whole table before the looser match, so column order
    // cannot put a bounded radius ahead of it. Without an integration column the first column
    // serves, and a table without columns gives an empty name.
    for (const MeasureColumn &column : table.columns)
        if (column.name == "T1024 Integration")
            return column.name;
    for (const MeasureColumn &column : table.columns)
        if (column.name.find(" Integration") != std::string::npos)
            return column.name;
    return table.columns.empty() ? std::string() : table.columns.front().name;
}

} // namespace

void Form1::mnuSegments_Click()
{
    // A single line has nothing to meet, so it could not be cut into segments.
    if (m_state.LineCount() < 2) {
        m_dialogs.message(this, SegmentTitle,
                          QStringLiteral("Draw or open an axial map first: its segments are the pieces of the "
                                         "lines between the junctions."));
        return;
    }
    const std::optional<SegmentSettings> chosen = m_dialogs.askSegmentSettings(this, m_segmentSettings);
    if (!chosen)
        return;
    // Stored before the radii are parsed, so a mistyped list comes back in the next dialog to be
    // corrected instead of being lost.
    m_segmentSettings = *chosen;
    const std::optional<std::vector<double>> radii = parseSegmentRadii(chosen->radii.toStdString());
    if (!radii) {
        m_dialogs.message(this, SegmentTitle,
                          QStringLiteral("The radii \"%1\" do not read: give n and numbers of zero or more, "
                                         "separated by commas (for example n,400,1200).")
                              .arg(chosen->radii));
        return;
    }
    SegmentMeasureOptions options;
    options.radii = *radii;
    options.radiusKind = radiusKindOf(chosen->radiusType);
    options.choice = chosen->choice;
    // Only a radius other than SegmentRadiusN depends on the unit of length. On a map in degrees
    // the list "n" therefore passes the next test, while "n,400" is refused because of the 400.
    const bool bounded = std::any_of(radii->begin(), radii->end(), [](double r) { return r != SegmentRadiusN; });
    // A map with an empty CRS text is let through: the refusal needs a CRS that is named but has
    // no length in metres.
    if (options.radiusKind == SegmentRadiusKind::Metric && bounded && m_importedMap
        && !m_importedMap->source.crsWkt.empty() && !metresPerUnit(m_importedMap->source.crsWkt)) {
        m_dialogs.message(this, SegmentTitle,
                          QStringLiteral("The map is in a geographic CRS (degrees), so a metric radius would be "
                                         "measured in degrees: reproject the map, or measure the radii in steps "
                                         "or turns."));
        return;
    }

    // The junctions first: finding them sets guidance of their own, which this replaces.
    if (m_state.JunctionsFound == 0)
        Command2_Click();
    setGuidance(m_ui.Text3, 12,
                QStringLiteral("In the New Window, We Show the Angular Integration of Each Street Segment."));
    setGuidance(m_ui.Text5, 10,
                QStringLiteral("Each axial line is cut where it meets another; each piece is a segment"));
    // Short enough for the box's two lines.
    setGuidance(m_ui.Text6, 10, QStringLiteral("Depth: the angle turned on the way, a right angle counting one"));
    m_ui.Text7->clear();

    // The segments of the map as it stands, on its ground (an imported map's own
    // coordinates, so metric radii are in its units), cut where its junctions are.
    const LayerOutput ground = groundLayer();
    // groundLayer gives one line for each drawn line, in the drawing's order, so line numbers mean
    // the same in the junctions and in this list. Filtering or sorting ground.lines before the cut
    // would break that.
    SegmentMap map = segmentsOfAxialMap(ground.lines, m_state.Junctions);
    // Returning here leaves m_segments and an open segment window with the earlier result.
    if (map.size() == 0) {
        m_dialogs.message(this, SegmentTitle,
                          QStringLiteral("No line meets another, so the map has no segments: find the street "
                                         "intersections, or join the lines."));
        return;
    }
    // The work holds map and options by reference, so both must stay in place until this call
    // returns. That is why map is moved into the result only afterwards.
    std::optional<MeasureTable> table =
        measuresShowingProgress(static_cast<int>(map.size()), [&map, &options](const DepthProgress &report) {
            return segmentMeasures(map, options, report);
        });
    // No table means the run was stopped. The new segments are dropped, but junctions found on the
    // way stay in the drawing's state.
    if (!table) {
        setGuidance(m_ui.Text3, 12,
                    QStringLiteral("The Analysis Was Stopped: the Map and Any Earlier Results Are as They Were."));
        return;
    }

    SegmentResult result{std::move(map), {}, std::move(*table)};
    const bool onGround = m_importedMap && !m_importedMap->worldLines.empty();
    result.drawn.reserve(result.map.size());
    for (const PreciseLine &s : result.map.segments)
        result.drawn.push_back(onGround ? m_importedMap->placement.toMap(s)
                                        : AxialLine{static_cast<float>(s.x1), static_cast<float>(s.y1),
                                                    static_cast<float>(s.x2), static_cast<float>(s.y2)});
    // Must come before the colour map is drawn below, since segmentColourMap returns at once when
    // there is no stored result.
    m_segments = std::move(result);

    ResultWindow &window = segmentWindow();
    window.showAtMapSize(m_ui.Picture1->widthTwips(), m_ui.Picture1->heightTwips());
    window.Picture1->setView(m_ui.Picture1->view());
    segmentColourMap(firstMeasure(m_segments->table));
    window.refreshScatterPlot();
    m_ui.Picture1->setDrawWidth(1);
}

// Makes the window on first use and returns the same one while Form5 is set. newDrawing closes it
// and clears Form5 together with m_segments, so the next run builds and connects a new one.
ResultWindow &Form1::segmentWindow()
{
    if (!m_ui.Form5) {
        auto *made = new ResultWindow(AnalysisKind::Segments, m_dialogs, this);
        connect(made, &ResultWindow::colourMapRequested, this, [this] {
            if (m_segments)
                segmentColourMap(firstMeasure(m_segments->table));
        });
        connect(made, &ResultWindow::measureMapRequested, this,
                [this](const QString &measure) { segmentColourMap(measure.toStdString()); });
        // Capturing made is sound because Qt drops the connection when the sender is destroyed, so
        // the slot cannot run with a dead window.
        connect(made, &ResultWindow::measuresWanted, this,
                [this, made](const QString &target) { saveSegmentMeasures(*made, target); });
        connect(made, &ResultWindow::clipboardWanted, this, [this, made] { made->useClipboard(pictureStore()); });
        // With no stored result the list is empty; after a run with other radii it names the new
        // table's columns.
        made->setMeasureNames([this] {
            std::vector<std::string> names;
            if (m_segments)
                for (const MeasureColumn &column : m_segments->table.columns)
                    names.push_back(column.name);
            return names;
        });
        made->setPlotData([this] {
            return m_segments ? ResultWindow::PlotData{plotColumns(m_segments->table), m_segments->drawn}
                              : ResultWindow::PlotData{};
        });
        made->setGroundScale([this] { return metresPerMapPixel(); });
        m_ui.Form5 = made;
    }
    return *m_ui.Form5;
}

void Form1::segmentColourMap(const std::string &measure)
{
    if (!m_ui.Form5 || !m_segments)
        return;
    // The pointer leads into the stored table, so m_segments must not be replaced while it is in
    // use. A measure absent from the table leaves the picture as it was, because clearing comes
    // after this lookup.
    const MeasureColumn *column = m_segments->table.column(measure);
    if (!column)
        return;
    const MeasureColourMap map = measureColourMap(measure, column->values);
    ResultWindow &window = *m_ui.Form5;
    window.clearResult();
    // Values and lines are matched by position: entry i of the column colours entry i of drawn, so
    // neither may be reordered alone.
    window.drawItems(axialColourMap(m_segments->drawn, map.values));
    window.setLegend(map.legend);
}

void Form1::saveSegmentMeasures(ResultWindow &window, const QString &target)
{
    if (!m_segments)
        return;
    // A copy, because the reference column added next belongs to the saved file only. Added to the
    // stored table, it would appear among the window's measures and be added again at each save.
    MeasureTable table = m_segments->table;
    addSourceLineColumn(table, m_segments->map, "Axial Line Ref");
    const std::string path = QFile::encodeName(target).toStdString();
    const std::optional<LayerFormat> format = layerFormatForName(path);
    std::string error;
    // A name without a layer format goes to the plain records below, and so does a lineTable
    // format when there is no imported map. With an imported map that same format is written as a
    // layer.
    if (format && (!format->lineTable || m_importedMap)) {
        // On the map's ground and in its CRS, each segment with its line's source columns.
        const LayerOutput ground = groundLayer();
        LayerOutput layer;
        layer.lines = m_segments->map.segments;
        // This points into m_importedMap, not into ground, so that map must be kept until the
        // layer is written.
        layer.source = ground.source;
        layer.crsWkt = ground.crsWkt;
        // Segments repeat the row of the line they are cut from: a line with source row 7 in three
        // pieces gives 7, 7, 7. An index past the end gets the largest value, groundLayer's mark
        // for a line without a source row.
        for (const int line : m_segments->map.sourceLine)
            layer.sourceRow.push_back(static_cast<std::size_t>(line) < ground.sourceRow.size()
                                          ? ground.sourceRow[static_cast<std::size_t>(line)]
                                          : std::numeric_limits<std::size_t>::max());
        layer.results = measureColumns(table);
        // The feature ids groundLayer adds are laid out per line and are not carried over, so they
        // are added afresh per segment. This follows the assignment to results, which would
        // overwrite any column put there earlier.
        if (m_importedMap && !m_importedMap->source.fromTable)
            addSourceFeatureIds(layer, m_importedMap->source.featureIds);
        error = writeLayer(path, *format, layer).error();
    } else {
        error = writeFileReplacing(path, measureRecords(std::span<const PreciseLine>(m_segments->map.segments), table))
                    .error();
    }
    // Both branches leave the text empty on success, so one test serves the layer and the records.
    if (!error.empty())
        m_dialogs.fileError(&window, QStringLiteral("Saving All Measures"),
                            notWrittenMessage(SavedThing::File, target, QString::fromLocal8Bit(error.c_str())));
}

} // namespace vesk
