/*
 * Shows the result of one analysis as a picture, with menus to save, copy and recolour it. The
 * window computes no measures: it asks its owner for them, either by signals or through the
 * functions given to setMeasureNames(), setPlotData() and setGroundScale(), and receives the
 * finished drawing through drawItems(). The legend and the marked line are kept apart from the
 * picture and painted over it by updateOverlay(), which has to run after either of them changes.
 * The scatter plot feeds back into that same path, as a line chosen there is marked on the map.
 */
#include "windows/result_window.h"

#include "export/file_writer.h"
#include "platform/file_messages.h"
#include "platform/picture_box.h"
#include "platform/twips.h"
#include "windows/colours.h"
#include "windows/legend_painter.h"
#include "windows/picture_commands.h"
#include "windows/picture_store.h"
#include "windows/scatter_plot_window.h"
#include "windows/text_file_name.h"
#include "windows/vector_map.h"
#include "windows/zoom_commands.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace vesk {

namespace {

constexpr int PictureLeftTwips = 120;
constexpr int PictureTopTwips = 120;
constexpr int PictureWidthTwips = 6615;
constexpr int PictureHeightTwips = 7815;

QColor colourOf(const Rgb &rgb)
{
    // Clamps each part to what QColor accepts: 300 becomes 255 and -5 becomes 0. A value out of
    // range would make the whole colour invalid.
    return QColor(qBound(0, rgb.red, 255), qBound(0, rgb.green, 255), qBound(0, rgb.blue, 255));
}

} // namespace

ResultWindow::ResultWindow(AnalysisKind kind, Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent, Qt::Window)
    , m_kind(kind)
    , m_dialogs(dialogs)
{
    // True for segments too, so the choices below test segments first and axial second.
    const bool axial = kind != AnalysisKind::Junctions;
    const bool segments = kind == AnalysisKind::Segments;
    setObjectName(segments ? QStringLiteral("Form5") : axial ? QStringLiteral("Form3") : QStringLiteral("Form4"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_caption = segments ? QStringLiteral("Angular Segment Analysis")
                : axial  ? QStringLiteral("Accessibility/Integration Values of the Axial Map")
                         : QStringLiteral("Accessibility/Integration Values of the Junctions/Nodes");
    setWindowTitle(m_caption);

    auto *client = new QWidget(this);
    client->setAutoFillBackground(true);
    QPalette grey = client->palette();
    grey.setColor(QPalette::Window, colours::LightGrey);
    client->setPalette(grey);
    setCentralWidget(client);

    Picture1 = new PictureBox(client);
    Picture1->moveTwips(PictureLeftTwips, PictureTopTwips);
    Picture1->setWidthTwips(PictureWidthTwips);
    Picture1->setHeightTwips(PictureHeightTwips);
    Picture1->setBackColor(Qt::black);

    // The bar and the button are children of the picture box, so placeProgress() gives their
    // positions in its coordinates. Both stay hidden until something shows them.
    ProgressBar1 = new QProgressBar(Picture1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    Command12 = new QPushButton(QStringLiteral("Cancel"), Picture1);
    Command12->setObjectName(QStringLiteral("Command12"));
    Command12->hide();

    // Must follow the making of Picture1, which the zoom commands and the middle-button setting
    // need, and precede the resize, which asks the menu bar for its height.
    createMenus();

    // The initial client area lies below the menu bar.
    const QSize client0 = axial ? QSize(pixelsFromTwips(6885), pixelsFromTwips(8100))
                                : QSize(pixelsFromTwips(6870), pixelsFromTwips(8055));
    resize(client0.width(), client0.height() + menuBar()->sizeHint().height());
}

void ResultWindow::createMenus()
{
    // The segment window is the axial one's, less the scores of the line analysis.
    const bool axial = m_kind != AnalysisKind::Junctions;
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile = file->menuAction();
    mnuOpen = file->addAction(QStringLiteral("&Open"), this, &ResultWindow::mnuOpen_Click);
    QMenu *save = file->addMenu(QStringLiteral("&Save"));
    mnuSave = save->menuAction();
    mnuMap = save->addAction(QStringLiteral("&MapWindow"), this, &ResultWindow::mnuMap_Click);
    mnuAccessData = save->addAction(QStringLiteral("&AccessibilityScores"), this, &ResultWindow::mnuAccessData_Click);
    mnuAllMeasures = save->addAction(QStringLiteral("All M&easures..."), this, &ResultWindow::mnuAllMeasures_Click);
    // The lambda runs when the command is chosen, by which time mnuLegend exists, although it is
    // made further down.
    QAction *drawing = save->addAction(QStringLiteral("Map as S&VG/PDF..."), this, [this] {
        // The legend as shown goes on the page; a dot's mark is for the screen.
        vector_map::Extras extras;
        if (mnuLegend->isChecked() && !m_legend.entries.empty()) {
            extras.legend = [this](QPainter &painter, const QSize &size, const ViewTransform &) {
                paintLegend(painter, m_legend, size);
            };
        }
        if (m_groundScale)
            extras.metresPerPixel = m_groundScale();
        // The page is named after what the map shows.
        const QString title = !m_legend.entries.empty()           ? QString::fromStdString(m_legend.measure)
                              : m_kind == AnalysisKind::Junctions ? QStringLiteral("Integration of Junctions")
                              : m_kind == AnalysisKind::Segments  ? QStringLiteral("Angular Segment Analysis")
                                                                  : QStringLiteral("Integration of Axial Lines");
        vector_map::save(this, m_dialogs, CommonDialog1, *Picture1, extras, title);
    });
    drawing->setObjectName(QStringLiteral("mnuDrawing"));

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuEdit = edit->menuAction();
    mnuCopy = edit->addAction(QStringLiteral("&Copy"), this, &ResultWindow::mnuCopy_Click);
    mnuPaste = edit->addAction(QStringLiteral("&Paste"), this, &ResultWindow::mnuPaste_Click);
    mnuClear = edit->addAction(QStringLiteral("&Clear"), this, &ResultWindow::mnuClear_Click);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    mnuView = view->menuAction();
    mnuSyntax = view->addAction(QStringLiteral("&Syntax_Color_Map"), this, &ResultWindow::mnuSyntax_Click);
    QMenu *measures = view->addMenu(QStringLiteral("Colour &Map Of"));
    mnuColourMapOf = measures->menuAction();
    mnuColourMapOf->setObjectName(QStringLiteral("mnuColourMapOf"));
    // Grey until setMeasureNames() supplies a source of names.
    mnuColourMapOf->setEnabled(false);
    // The entries are made anew each time the menu opens, so they follow what the source returns
    // at that moment.
    connect(measures, &QMenu::aboutToShow, this, &ResultWindow::listMeasures);
    mnuSurface = view->addAction(axial ? QStringLiteral("&Smoothed_Surface") : QStringLiteral("&Smoothed-Surface"));
    // The separate test is needed because axial is true for a segment window as well.
    if (m_kind == AnalysisKind::Segments)
        mnuAccessData->setEnabled(false);
    mnuSurface->setEnabled(false);
    addZoomCommands(view, Picture1);
    mnuLegend = view->addAction(QStringLiteral("&Legend"), this, &ResultWindow::mnuLegend_Click);
    mnuLegend->setObjectName(QStringLiteral("mnuLegend"));
    mnuLegend->setCheckable(true);
    mnuLegend->setEnabled(false);
    // A junction window gets no scatter action, which is why setPlotData() tests the pointer
    // before using it.
    if (axial) {
        mnuScatter = view->addAction(QStringLiteral("Scatter &Plot..."), this, &ResultWindow::mnuScatter_Click);
        mnuScatter->setObjectName(QStringLiteral("mnuScatter"));
        mnuScatter->setEnabled(false);
    }
    // Nothing is drawn here with the mouse: the middle button pans.
    Picture1->setMiddleButtonPans(true);
}

void ResultWindow::showAtMapSize(int mapWidthTwips, int mapHeightTwips)
{
    // Leaves the maximised or minimised state first, so that the size set below is the one the
    // user sees.
    setWindowState(Qt::WindowNoState);
    Picture1->setWidthTwips(mapWidthTwips);
    Picture1->setHeightTwips(mapHeightTwips);
    // The size is read back from the box instead of taken from the arguments, so the window fits
    // what the box holds.
    resize(pixelsFromTwips(Picture1->widthTwips() + ExtraWidthTwips),
           pixelsFromTwips(Picture1->heightTwips() + ExtraHeightTwips));
    show();
    // A window left open by an earlier run may lie behind the main window:
    // the new result must not look as if nothing happened.
    raise();
    activateWindow();
}

void ResultWindow::setShowsEarlierDrawing(bool earlier)
{
    m_showsEarlierDrawing = earlier;
    // Built from m_caption and not from the present title, so repeated calls do not pile up the
    // suffix. The flag set above makes mnuAllMeasures_Click() refuse to save.
    setWindowTitle(earlier ? m_caption + QStringLiteral(" (an earlier drawing)") : m_caption);
}

void ResultWindow::placeProgress()
{
    // As in the map window: the bar 17 pixels high along the bottom, Cancel
    // (75 by 24) just above its right end.
    const int border = Picture1->borderPixels();
    // At least 1, for a box narrower than its two borders.
    const int width = std::max(1, Picture1->width() - 2 * border);
    const int bottom = Picture1->height() - border;
    ProgressBar1->setGeometry(border, bottom - 17, width, 17);
    // For a box of 400 by 300 with a border of 2, the bar is 396 wide and starts at y 281. The
    // button then starts at x 2 + 396 - 75 = 323 and y 298 - 17 - 4 - 24 = 253, and ends 4 pixels
    // above the bar.
    Command12->setGeometry(border + width - 75, bottom - 17 - 4 - 24, 75, 24);
}

void ResultWindow::closeEvent(QCloseEvent *event)
{
    // While Cancel is showing, a request to close presses it and is then refused. The window
    // deletes itself on close, so accepting would remove it under the work that put the button up;
    // the user closes again once the button is gone.
    if (Command12->isVisible()) {
        Command12->click();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void ResultWindow::clearResult()
{
    // The colour stays the same, so this line counts for what setBackColor() does besides storing
    // it.
    Picture1->setBackColor(Picture1->backColor());
    // The legend's tick is left as it was, so if it is on, the next setLegend() shows the new
    // legend without another click.
    m_legend = {};
    mnuLegend->setEnabled(false);
    m_markedLine.reset();
    // Last, because it reads the legend and the mark; with both gone it removes the overlay.
    updateOverlay();
}

void ResultWindow::refreshScatterPlot()
{
    if (!m_scatterPlot)
        return;
    // Without a source the data are empty, which closes the plot just as a source with no columns
    // does.
    const PlotData data = m_plotData ? m_plotData() : PlotData{};
    if (data.columns.empty()) {
        m_scatterPlot->close();
        return;
    }
    // Lines and columns must come from the same PlotData, because a line number chosen in the plot
    // is looked up in m_plotLines.
    m_plotLines = data.lines;
    m_scatterPlot->setColumns(data.columns);
}

void ResultWindow::drawItems(const std::vector<DrawItem> &items)
{
    // Runs of segments go to the picture together, so a map of many lines is
    // painted in one pass rather than line by line.
    std::vector<PictureBox::Segment> run;
    // Hands over the segments gathered so far and starts a new run. The run may be empty, as
    // between two circles in a row.
    const auto drawRun = [&] {
        Picture1->drawSegments(run);
        run.clear();
    };
    for (const DrawItem &item : items) {
        if (item.kind == DrawItem::Kind::Segment) {
            run.push_back({item.x1, item.y1, item.x2, item.y2, colourOf(item.colour), item.penWidth});
        } else {
            // The waiting segments go first, so that items are painted in the order given and
            // later ones cover earlier ones. Segments A and B, a circle and segment D are drawn as
            // A and B together, then the circle, then D.
            drawRun();
            // A circle takes its width and fill from the box's settings, so these are set for each
            // one; a segment carries its own colour and width.
            Picture1->setDrawWidth(item.penWidth);
            Picture1->setFillStyle(item.filled ? PictureBox::FillStyle::Solid : PictureBox::FillStyle::Transparent);
            Picture1->setFillColor(colourOf(item.fill));
            Picture1->drawCircle(item.cx, item.cy, item.radius, colourOf(item.colour));
        }
    }
    // Without this the segments after the last circle would be lost, and so would a map made of
    // segments alone.
    drawRun();
}

void ResultWindow::mnuOpen_Click()
{
    picture_commands::open(this, m_dialogs, CommonDialog1, *Picture1);
}

void ResultWindow::mnuMap_Click()
{
    picture_commands::save(this, m_dialogs, CommonDialog1, *Picture1, picture_commands::Window::Result, true);
}

void ResultWindow::mnuAccessData_Click()
{
    // Here axial means the line analysis alone, unlike in the constructor and createMenus(). A
    // segment window does not need a text of its own, since its command is disabled.
    const bool axial = m_kind == AnalysisKind::Axial;
    const QString title = axial ? QStringLiteral("Saving the Axial Integration Values")
                                : QStringLiteral("Saving the Junction Integration Values");
    m_dialogs.message(this, title,
                      axial ? QStringLiteral("This let's you save the axial integration/access "
                                             "values to a  text file")
                            : QStringLiteral("This let's you save the junction/node "
                                             "integration/access values to a  text file"));
    CommonDialog1.filter = QStringLiteral("Text (*.txt)|*.txt");
    const std::optional<QString> chosen = m_dialogs.chooseSaveTarget(this, CommonDialog1, textFileName);
    if (!chosen)
        return;
    const QString target = *chosen;
    // Emptied first, so that records from an earlier request cannot end up in this file.
    m_scores.clear();
    // The receiver must answer by calling provideScores() before this returns, so it needs a
    // direct connection. The request is made after a file was chosen, so Cancel costs no work.
    emit scoresWanted();
    const std::string content = std::move(m_scores);
    // A string that was moved from has no guaranteed content; this makes it surely empty.
    m_scores.clear();
    // encodeName() turns the name into the bytes the file system expects.
    const Result<> written = writeFileReplacing(QFile::encodeName(target).toStdString(), content);
    if (!written) {
        m_dialogs.fileError(
            this, title, notWrittenMessage(SavedThing::File, target, QString::fromLocal8Bit(written.error().c_str())));
    }
}

void ResultWindow::mnuAllMeasures_Click()
{
    const bool axial = m_kind == AnalysisKind::Axial;
    const QString title = QStringLiteral("Saving All Measures");
    m_dialogs.message(this, title,
                      m_kind == AnalysisKind::Segments
                          ? QStringLiteral("This lets you save the segments with their angular measures "
                                           "(integration, choice, node count and total depth at each radius) to a "
                                           "CSV file, or to a GIS layer named with its extension (.gpkg, .shp, "
                                           ".geojson ...)")
                      : axial ? QStringLiteral("This lets you save the space syntax measures of every axial line "
                                               "(integration, mean depth, choice and the rest, at radius n and 3) "
                                               "to a CSV file, or to a GIS layer named with its extension (.gpkg, "
                                               ".shp, .geojson ...)")
                              : QStringLiteral("This lets you save the space syntax measures of every junction/node "
                                               "(integration, mean depth, choice and the rest, at radius n and 3) "
                                               "to a CSV file, or to a GIS layer named with its extension (.gpkg, "
                                               ".shp, .geojson ...)"));
    // The table would be of the lines as they are now, not of those shown.
    if (m_showsEarlierDrawing) {
        m_dialogs.message(this, title,
                          QStringLiteral("This window shows an earlier drawing: run the analysis again to save the "
                                         "measures of the map as it is now."));
        return;
    }
    CommonDialog1.filter = QStringLiteral("CSV (*.csv)|*.csv|GeoPackage (*.gpkg)|*.gpkg|Shapefile (*.shp)|*.shp|"
                                          "GeoJSON (*.geojson)|*.geojson|DXF (*.dxf)|*.dxf|MapInfo (*.mif)|*.mif");
    // csvFileName settles the final name, as textFileName does for the scores.
    const std::optional<QString> chosen = m_dialogs.chooseSaveTarget(this, CommonDialog1, csvFileName);
    if (!chosen)
        return;
    // This window writes nothing itself: the name goes out with the signal and the rest is the
    // receiver's work.
    emit measuresWanted(*chosen);
}

void ResultWindow::provideScores(std::string records)
{
    // Holds the records just until mnuAccessData_Click() takes them, right after its signal
    // returns.
    m_scores = std::move(records);
}

void ResultWindow::useClipboard(PictureStore &store)
{
    m_clipboard = &store;
}

PictureStore *ResultWindow::clipboard()
{
    // The store is asked for at the first Copy or Paste and not before. The receiver is to answer
    // with useClipboard() during the signal; if it does not, the result is null and both commands
    // do nothing.
    if (!m_clipboard)
        emit clipboardWanted();
    return m_clipboard.data();
}

void ResultWindow::mnuCopy_Click()
{
    if (PictureStore *store = clipboard())
        picture_commands::copy(this, m_dialogs, *Picture1, *store, true);
}

void ResultWindow::mnuPaste_Click()
{
    if (PictureStore *store = clipboard())
        picture_commands::paste(this, m_dialogs, *Picture1, *store, true);
}

void ResultWindow::mnuClear_Click()
{
    picture_commands::clear(this, m_dialogs, *Picture1, true);
}

void ResultWindow::mnuSyntax_Click()
{
    emit colourMapRequested();
}

void ResultWindow::setMeasureNames(std::function<std::vector<std::string>()> names)
{
    m_measureNames = std::move(names);
    // An empty function turns the menu off again.
    mnuColourMapOf->setEnabled(static_cast<bool>(m_measureNames));
}

void ResultWindow::listMeasures()
{
    QMenu *menu = mnuColourMapOf->menu();
    menu->clear();
    if (!m_measureNames)
        return;
    // The source is called on each opening, so it should answer quickly.
    for (const std::string &name : m_measureNames()) {
        // The lambda below takes a copy of this string, since the name itself is gone when the
        // menu entry is clicked.
        const QString measure = QString::fromStdString(name);
        // No '&' in the measure names: each shows as written.
        menu->addAction(measure, this, [this, measure] { emit measureMapRequested(measure); });
    }
}

void ResultWindow::setLegend(const ColourLegend &legend)
{
    m_legend = legend;
    mnuLegend->setEnabled(true);
    // Called for its refresh, not as a click: the tick does not change, so a new legend appears at
    // once if the user has it on and stays hidden otherwise.
    mnuLegend_Click();
}

void ResultWindow::mnuLegend_Click()
{
    updateOverlay();
}

void ResultWindow::markLine(const std::optional<AxialLine> &line)
{
    // An empty value takes the mark away.
    m_markedLine = line;
    updateOverlay();
}

void ResultWindow::updateOverlay()
{
    // A legend without entries counts as none, so a ticked command alone does not put up an
    // overlay.
    const bool legend = mnuLegend->isChecked() && !m_legend.entries.empty();
    if (!legend && !m_markedLine) {
        Picture1->setOverlay({});
        return;
    }
    // Whether to show the legend is fixed here by the copied flag, while the mark and the legend's
    // content are read at each painting. A change of the tick therefore has to come through
    // updateOverlay() again.
    Picture1->setOverlay([this, legend](QPainter &painter, const QSize &size, const ViewTransform &view) {
        // The ends are kept in twips: dividing gives picture pixels, and the view then applies the
        // zoom and the scrolling.
        if (m_markedLine) {
            // A white line with a black rim shows on every colour of the map.
            const QLineF line(view.toWidget(QPointF(m_markedLine->x1, m_markedLine->y1) / PictureBox::TwipsPerPixel),
                              view.toWidget(QPointF(m_markedLine->x2, m_markedLine->y2) / PictureBox::TwipsPerPixel));
            painter.save();
            // Black 7 wide under white 3 wide leaves a rim of 2 pixels on each side. The view
            // moves the points and not the pen, so the mark keeps its thickness at any zoom.
            painter.setPen(QPen(Qt::black, 7, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(line);
            painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(line);
            painter.restore();
        }
        // Painted after the mark, so it covers a line running beneath it. It gets the size and not
        // the view, so it stays in its corner when the map is zoomed or moved.
        if (legend)
            paintLegend(painter, m_legend, size);
    });
}

void ResultWindow::mnuScatter_Click()
{
    if (!m_plotData)
        return;
    const PlotData data = m_plotData();
    // No columns: the measures were not made (their run was cancelled).
    if (data.columns.empty())
        return;
    // Stored before the plot is shown, so that the first click already finds its line.
    m_plotLines = data.lines;
    if (!m_scatterPlot) {
        // Made at the first use with this window as parent; later uses give the existing plot new
        // columns and so keep its single connection.
        m_scatterPlot = new ScatterPlotWindow(m_dialogs, data.columns, this);
        connect(m_scatterPlot, &ScatterPlotWindow::lineChosen, this, [this](int line) {
            if (line >= 1 && line <= static_cast<int>(m_plotLines.size()))
                markLine(m_plotLines[static_cast<std::size_t>(line - 1)]);
        });
    } else {
        m_scatterPlot->setColumns(data.columns);
    }
    m_scatterPlot->show();
    m_scatterPlot->raise();
}

ScatterPlotWindow *ResultWindow::scatterPlot() const
{
    return m_scatterPlot.data();
}

void ResultWindow::setGroundScale(std::function<std::optional<double>()> metresPerPixel)
{
    // Called when a drawing is saved, not here, so the scale is the one that holds at that time.
    m_groundScale = std::move(metresPerPixel);
}

void ResultWindow::setPlotData(std::function<PlotData()> plotData)
{
    m_plotData = std::move(plotData);
    // The function is stored for a junction window too, which has no action to enable.
    if (mnuScatter)
        mnuScatter->setEnabled(static_cast<bool>(m_plotData));
}

} // namespace vesk
