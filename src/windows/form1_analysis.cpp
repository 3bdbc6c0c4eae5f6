// The two analyses and their colour maps.

#include "windows/form1.h"

#include "windows/drawing_document.h"

#include "analysis/analysis_pipeline.h"
#include "analysis/axial_measures.h"
#include "export/file_writer.h"
#include "export/measure_records.h"
#include "export/records.h"
#include "io/layer_formats.h"
#include "io/layer_writer.h"
#include "io/measure_columns.h"
#include "io/result_layers.h"
#include "maps/colour_legend.h"
#include "maps/measure_colour_map.h"
#include "maps/result_drawing.h"
#include "platform/file_messages.h"
#include "platform/picture_box.h"
#include "windows/background_run.h"
#include "windows/disconnected_lines_warning.h"
#include "windows/guidance_panel.h"
#include "windows/imported_map.h"
#include "windows/picture_store.h"
#include "windows/result_window.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

#include <iterator>
#include <limits>
#include <new>

namespace vesk {

namespace {

// The values a colour map of n items draws: 0 for any never analysed.
std::vector<float> valuesOfItems(const std::vector<float> &stored, int n)
{
    std::vector<float> values(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 1; i <= n; ++i)
        values[static_cast<std::size_t>(i - 1)] = valueAt(stored, i);
    return values;
}

QString textOf(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Radius n and 3, and choice as the batch tool's --choice gives it (depthmapX's pick
// for lines).
MeasureOptions drawingMeasureOptions(AnalysisKind kind)
{
    const bool axial = kind == AnalysisKind::Axial;
    MeasureOptions options;
    options.radii = {3};
    options.choice = axial ? ChoiceRule::OneRandomPath : ChoiceRule::SharedTies;
    return options;
}

} // namespace

// The columns of the scatter plot: every measure, an undefined value (-1) as
// not a number so the fit leaves it out, as the intelligibility figure does.
std::vector<NamedColumn> plotColumns(const MeasureTable &table)
{
    std::vector<NamedColumn> columns;
    columns.reserve(table.columns.size());
    for (const MeasureColumn &column : table.columns) {
        NamedColumn named{column.name, column.values};
        for (double &v : named.values)
            if (v == -1.0)
                v = std::numeric_limits<double>::quiet_NaN();
        columns.push_back(std::move(named));
    }
    return columns;
}

ResultWindow &Form1::resultWindow(AnalysisKind kind)
{
    const bool axial = kind == AnalysisKind::Axial;
    QPointer<ResultWindow> &window = axial ? m_ui.Form3 : m_ui.Form4;
    if (!window) {
        // A window of the main window's own: it goes when the main window
        // goes, and what it asks of it is disconnected then.
        auto *made = new ResultWindow(kind, m_dialogs, this);
        connect(made, &ResultWindow::colourMapRequested, this,
                axial ? &Form1::Command9_Click : &Form1::Command11_Click);
        // The score file holds one value per item as the values stand when it
        // is saved; an item never analysed has 0.
        connect(made, &ResultWindow::scoresWanted, this,
                [this, made, kind] { made->provideScores(scoreRecords(storedScores(m_state, kind))); });
        connect(made, &ResultWindow::measuresWanted, this,
                [this, made](const QString &target) { saveAllMeasures(*made, target); });
        connect(made, &ResultWindow::clipboardWanted, this, [this, made] { made->useClipboard(pictureStore()); });
        // The names follow from the options alone: a table of no items has them
        // all, so the menu opens at once on any map.
        made->setMeasureNames([axial, kind] {
            std::vector<std::string> names;
            const MeasureOptions options = drawingMeasureOptions(kind);
            for (const MeasureColumn &column :
                 (axial ? axialMeasures({}, {}, options) : junctionMeasures(0, {}, options)).columns)
                names.push_back(column.name);
            return names;
        });
        made->setGroundScale([this] { return metresPerMapPixel(); });
        connect(made, &ResultWindow::measureMapRequested, this,
                [this, kind](const QString &measure) { colourMapOf(kind, measure.toStdString()); });
        // No columns when the table was not made: the plot then does not open.
        if (axial)
            made->setPlotData([this, made] {
                const MeasureTable *table = measureTable(AnalysisKind::Axial, MeasureNeed::All, made);
                return table ? ResultWindow::PlotData{plotColumns(*table), m_state.Lines} : ResultWindow::PlotData{};
            });
        window = made;
    }
    return *window;
}

std::optional<MeasureTable> Form1::lineMeasures(std::span<const PreciseLine> lines)
{
    // The work reads copies: the window goes on painting from its own.
    std::vector<PreciseLine> copied(lines.begin(), lines.end());
    std::vector<Junction> junctions = m_state.Junctions;
    return measuresShowingProgress(static_cast<int>(copied.size()), [&](const DepthProgress &report) {
        return axialMeasures(copied, junctions, drawingMeasureOptions(AnalysisKind::Axial), report);
    });
}

std::optional<MeasureTable>
Form1::measuresShowingProgress(int n, const std::function<MeasureTable(const DepthProgress &report)> &make,
                               ResultWindow *asking)
{
    // The bar and Cancel of the window that asked, so they are in sight.
    QPointer<QProgressBar> bar = asking ? asking->ProgressBar1 : m_ui.ProgressBar1;
    if (asking)
        asking->placeProgress();
    if (!startProgress(n, bar))
        return make({});
    BackgroundRun askingRun(asking ? asking->Command12 : nullptr);
    BackgroundRun &run = asking ? askingRun : *m_run;
    try {
        MeasureTable made;
        const bool finished = run.run([&](const DepthProgress &report) { made = make(report); },
                                      [this, n, bar](std::size_t done, std::size_t total) {
                                          if (bar)
                                              showProgress(done, total, n, bar);
                                      });
        endProgress(bar);
        if (!finished)
            return std::nullopt;
        return made;
    } catch (const std::bad_alloc &) {
        endProgress(bar);
        m_dialogs.fileError(this, QStringLiteral("Measures"),
                            QStringLiteral("There is not enough memory to analyse this map."));
        return std::nullopt;
    }
}

void Form1::saveAllMeasures(ResultWindow &window, const QString &target)
{
    const bool axial = window.kind() == AnalysisKind::Axial;
    // A table not made (cancelled, or memory out after its box) writes nothing.
    const MeasureTable *table = measureTable(window.kind(), MeasureNeed::All, &window);
    if (!table)
        return;
    LayerOutput ground = groundLayer();
    const std::string path = QFile::encodeName(target).toStdString();
    // A drawing of the window's own writes CSV as the measures' plain records; an
    // imported map writes it, as any layer, with the source's columns on its ground,
    // as the batch tool does for a map read as a layer.
    const std::optional<LayerFormat> format = layerFormatForName(path);
    std::string error;
    if (format && (!format->lineTable || m_importedMap)) {
        // The map's own coordinates and CRS; junctions as points where their
        // lines cross.
        LayerOutput layer = ground;
        if (!axial) {
            // An imported map's junctions name their lines' features, as the batch
            // tool's do; a line drawn since names none.
            LayerLines features;
            if (m_importedMap) {
                features.rowOfLine = ground.sourceRow;
                features.featureIds = m_importedMap->source.featureIds;
                features.fromTable = m_importedMap->source.fromTable;
            }
            layer = junctionLayer(m_state.Junctions, ground.lines, m_importedMap ? &features : nullptr, {});
            layer.crsWkt = ground.crsWkt;
        }
        std::vector<ResultColumn> columns = measureColumns(*table);
        std::move(columns.begin(), columns.end(), std::back_inserter(layer.results));
        error = writeLayer(path, *format, layer).error();
    } else {
        // Records under a name of no layer format; an imported map's on its ground.
        std::string records;
        if (axial && !m_importedMap) {
            records = vesk::measureRecords(std::span<const AxialLine>(m_state.Lines), *table);
        } else if (axial) {
            records = vesk::measureRecords(std::span<const PreciseLine>(ground.lines), *table);
        } else {
            std::vector<Junction> junctions = m_state.Junctions;
            if (m_importedMap) {
                for (Junction &junction : junctions) {
                    const MapPoint at = crossingPoint(junction, ground.lines);
                    junction.x = static_cast<float>(at.x);
                    junction.y = static_cast<float>(at.y);
                }
            }
            records = vesk::measureRecords(junctions, *table);
        }
        error = writeFileReplacing(path, records).error();
    }
    if (!error.empty())
        m_dialogs.fileError(&window, QStringLiteral("Saving All Measures"),
                            notWrittenMessage(SavedThing::File, target, QString::fromLocal8Bit(error.c_str())));
}

const MeasureTable *Form1::measureTable(AnalysisKind kind, MeasureNeed need, ResultWindow *asking)
{
    const bool axial = kind == AnalysisKind::Axial;
    MeasureCache &cache = m_measureCache[axial ? 0 : 1];
    const bool withChoice = need == MeasureNeed::All;
    if (cache.table && cache.revision == m_document->revision() && (cache.withChoice || !withChoice))
        return &*cache.table;
    cache.table.reset();
    cache.revision = m_document->revision();
    cache.withChoice = withChoice;

    // The drawing as it stands, with the junctions last found. The work reads
    // copies, kept afterwards as what the table was made of.
    MeasureOptions options = drawingMeasureOptions(kind);
    // Choice costs more than all the rest together: made only when wanted.
    if (!withChoice)
        options.choice = ChoiceRule::None;
    // An imported map's lengths are in its own units.
    std::vector<Junction> junctions = m_state.Junctions;
    std::vector<PreciseLine> lines;
    if (axial) {
        lines = groundLines();
        if (lines.empty()) {
            lines.reserve(m_state.Lines.size());
            for (const AxialLine &l : m_state.Lines)
                lines.push_back(PreciseLine{l.x1, l.y1, l.x2, l.y2});
        }
    }
    const int lineCount = m_state.LineCount();
    const auto make = [&](const DepthProgress &report) {
        return axial ? axialMeasures(lines, junctions, options, report)
                     : junctionMeasures(lineCount, junctions, options, report);
    };

    const int n = axial ? lineCount : static_cast<int>(junctions.size());
    cache.table = measuresShowingProgress(n, make, asking);
    if (!cache.table)
        return nullptr;
    return &*cache.table;
}

void Form1::colourMapOf(AnalysisKind kind, const std::string &measure)
{
    const bool axial = kind == AnalysisKind::Axial;
    const QPointer<ResultWindow> &window = axial ? m_ui.Form3 : m_ui.Form4;
    if (!window)
        return;
    const bool choice = measure.starts_with("Choice");
    const MeasureTable *table = measureTable(kind, choice ? MeasureNeed::All : MeasureNeed::AllButChoice, window);
    const MeasureColumn *column = table ? table->column(measure) : nullptr;
    if (!column || !window)
        return;
    const MeasureColourMap map = measureColourMap(measure, column->values);
    // A measure's map stands alone: nothing of the red analysis shows under it.
    window->clearResult();
    window->drawItems(axial ? axialColourMap(m_state.Lines, map.values)
                            : junctionColourMap(m_state.Lines, m_state.Junctions, map.values));
    window->setLegend(map.legend);
    window->setShowsEarlierDrawing(false);
}

PictureStore &Form1::pictureStore()
{
    if (!m_ui.frmPictureStore)
        m_ui.frmPictureStore = new PictureStore(QStringLiteral("frmPictureStore"), this);
    return *m_ui.frmPictureStore;
}

std::optional<AnalysisRun> Form1::analyseShowingProgress(AnalysisKind kind)
{
    const int n = analysisItemCount(m_state, kind);
    const bool inBackground = startProgress(n);
    const auto show = [this, n](std::size_t done, std::size_t total) { showProgress(done, total, n); };
    try {
        AnalysisRun run;
        if (!inBackground) {
            run = vesk::runAnalysis(m_state, kind, show);
        } else {
            // The worker analyses a copy of the state, so the window may go on
            // reading its own (painting, the result windows) and a run that is
            // cancelled or runs out of memory, even on this side while showing
            // its progress, has nothing to undo. Input is swallowed meanwhile,
            // so the state cannot change under the copy; a finished run's values
            // (all runAnalysis writes) are moved in afterwards.
            ProjectState working = m_state;
            const bool finished = m_run->run(
                [&working, &run, kind](const DepthProgress &report) { run = vesk::runAnalysis(working, kind, report); },
                show);
            if (!finished)
                run.outcome = AnalysisRun::Outcome::Stopped;
            if (run.outcome == AnalysisRun::Outcome::Done) {
                m_state.Access = std::move(working.Access);
                if (kind == AnalysisKind::Axial)
                    m_state.LineAccess = std::move(working.LineAccess);
                else
                    m_state.JunctionAccess = std::move(working.JunctionAccess);
            }
        }
        endProgress();
        if (run.outcome != AnalysisRun::Outcome::Done)
            return std::nullopt;
        return run;
    } catch (const std::bad_alloc &) {
        // The state is as it was; the program goes on with it.
        endProgress();
        m_dialogs.fileError(this,
                            kind == AnalysisKind::Axial ? QStringLiteral("Axial Line Analysis")
                                                        : QStringLiteral("Intersection Analysis"),
                            QStringLiteral("There is not enough memory to analyse this map."));
        return std::nullopt;
    }
}

void Form1::runAnalysis(AnalysisKind kind)
{
    const bool axial = kind == AnalysisKind::Axial;
    if (axial) {
        setGuidance(m_ui.Text3, 12,
                    QStringLiteral("In the New Window, We Show the Integration/Access Values of Each Axial Line."));
        setGuidance(m_ui.Text5, 10,
                    QStringLiteral("The integration or access values represent 'how close' one line is to all "
                                   "others, ie: proximity or accessibility"));
        setGuidance(m_ui.Text6, 10, QStringLiteral("This is the concept of depth used in space syntax"));
        setGuidance(m_ui.Text7, 10,
                    QStringLiteral("It is the number of twists in each street segment from one line to any other "
                                   "summed over all lines. It can be computed for a fixed number N of lines away "
                                   "from the line in question"));
    } else {
        setGuidance(m_ui.Text3, 12,
                    QStringLiteral("In this Window, We Show the Integration/Access Values of Each Junction/Node."));
        setGuidance(m_ui.Text5, 10,
                    QStringLiteral("The integration values represent 'how close' one junction is to all others, "
                                   "ie: proximity/accessibility"));
        setGuidance(m_ui.Text6, 10, QStringLiteral("This is the same as the concept of depth in space syntax"));
        setGuidance(m_ui.Text7, 10,
                    QStringLiteral("It is the number of junctions from one junction to any other summed over all "
                                   "junctions. It can be computed for a fixed number N of junctions away from the "
                                   "junction in question"));
    }
    if (m_state.JunctionsFound == 0)
        Command2_Click();

    if (const auto refusal = analysisRefusal(m_state, kind)) {
        m_dialogs.message(this, DataInputWarning, textOf(*refusal));
    } else if (const std::optional<AnalysisRun> run = analyseShowingProgress(kind)) {
        m_measureCache[axial ? 0 : 1].table.reset();
        if (axial)
            m_analysedLines = m_state.Lines;
        if (!run->unconnected.empty())
            m_dialogs.message(this, DataInputWarning, disconnectedLinesWarning(run->unconnected));

        ResultWindow &window = resultWindow(kind);
        window.showAtMapSize(m_ui.Picture1->widthTwips(), m_ui.Picture1->heightTwips());
        window.clearResult();
        // The result lies where the lines lie in the map window.
        window.Picture1->setView(m_ui.Picture1->view());
        window.drawItems(analysisDrawing(m_state, kind));
        window.setShowsEarlierDrawing(false);
        window.refreshScatterPlot();
    } else {
        // Stopped (or out of memory, which its box has said): the guidance no
        // longer speaks of a result that is not there.
        setGuidance(m_ui.Text3, 12,
                    QStringLiteral("The Analysis Was Stopped: the Map and Any Earlier Results Are as They Were."));
        m_ui.guidance->clearAdvice();
    }
    m_ui.Picture1->setDrawWidth(1);
}

void Form1::Command3_Click()
{
    runAnalysis(AnalysisKind::Axial);
}

void Form1::Command4_Click()
{
    runAnalysis(AnalysisKind::Junctions);
}

void Form1::showColourMap(AnalysisKind kind)
{
    const bool axial = kind == AnalysisKind::Axial;
    if (ResultWindow *window = axial ? m_ui.Form3 : m_ui.Form4) {
        window->drawItems(colourMapDrawing(m_state, kind));
        window->setLegend(
            axial ? colourLegend("Integration of Axial Lines", valuesOfItems(m_state.LineAccess, m_state.LineCount()))
                  : colourLegend("Integration of Junctions",
                                 valuesOfItems(m_state.JunctionAccess, m_state.JunctionCount())));
    }
    m_ui.Picture1->setDrawWidth(1);
}

void Form1::Command9_Click()
{
    showColourMap(AnalysisKind::Axial);
}

void Form1::Command11_Click()
{
    showColourMap(AnalysisKind::Junctions);
}

} // namespace vesk
