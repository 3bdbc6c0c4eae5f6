#pragma once

#include "analysis/measure_table.h"
#include "geometry/segment_map.h"
#include "io/layer_reader.h"
#include "maps/named_column.h"
#include "platform/dialogs.h"
#include "state/project_state.h"
#include "state/result.h"
#include "windows/form1_ui.h"
#include "windows/main_layout.h"

#include <QMainWindow>
#include <QPointer>

#include <QPointF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QColor;
class QProgressBar;
class QImage;
class QTimer;

namespace vesk {

enum class AnalysisKind;
class DepthProgress;
struct AnalysisRun;
class BackgroundRun;
class PictureStore;
class ReplacingFile;
class ResultWindow;
struct ImportedMap;
struct LayerOutput;
struct ProjectFile;
class DrawingDocument;
class MapCheckWindow;

// The main window: owner of the one project state, the map window, the command
// column and the guidance panel (form1_ui.h holds the controls). Its handlers
// are grouped by what they do: form1.cpp (start-up, layout, counts, progress,
// closing), form1_drawing.cpp
// (the mouse), form1_geometry.cpp (junctions, line check, reset),
// form1_analysis.cpp (both analyses and colour maps), form1_files.cpp (the menu
// commands on files, pictures and the auxiliary windows).
// The columns of a result window's scatter plot: every measure, an undefined value
// (-1) as not a number so the fit leaves it out.
std::vector<NamedColumn> plotColumns(const MeasureTable &table);

class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    enum class Startup { Splash, NoSplash };

    // dialogs answers every modal step; it must outlive the window. With
    // Startup::Splash the window appears when the splash ends (after
    // splashInterval ms when given, tests wait less); with NoSplash it stays
    // hidden until showAfterSplash() (tests show it that way).
    explicit Form1(Dialogs &dialogs, Startup startup = Startup::Splash, QWidget *parent = nullptr,
                   std::optional<int> splashInterval = std::nullopt);
    ~Form1() override;

    ProjectState &state() { return m_state; }
    const ProjectState &state() const { return m_state; }
    // The drawing's document: every edit goes through it, with its undo stack.
    DrawingDocument &document() const { return *m_document; }
    // The lines selected in Select mode, by number, ascending.
    const std::vector<int> &selectedLines() const { return m_selection; }

    // Start-up; the constructor runs it once. Shows the splash unless told
    // not to (tests show the main window themselves).
    void Form_Load(bool showSplash = true);
    // What the splash's timer does at its end: the window maximised and shown.
    void showAfterSplash();

    // Handlers, named after control and event.
    void Picture1_MouseDown(int button, int shift, float x, float y);
    void Picture1_MouseMove(int button, int shift, float x, float y);
    void Picture1_MouseUp(int button, int shift, float x, float y);

    void Command1_Click(); // Check Axial Lines
    void Command2_Click(); // Street Intersections
    void Command3_Click(); // Axial Line Analysis
    void Command4_Click(); // Intersection Analysis
    void Command5_Click(); // Clear and Reload
    void Command9_Click(); // axial colour map, asked for by Form3
    void Command11_Click(); // junction colour map, asked for by Form4

    void mnuOpen_Click();
    void mnuOpenLines_Click();
    void mnuImportLines_Click(); // form1_layers.cpp
    void mnuOpenBaseMap_Click(); // form1_layers.cpp
    void mnuLinesMeasures_Click();
    void mnuMap_Click();
    void mnuAxial_Click();
    void mnuJunctions_Click();
    void mnuData_Click();
    void mnuQuit_Click();
    void mnuUndo_Click();
    void mnuCopy_Click();
    void mnuPaste_Click();
    void mnuClear_Click();
    void mnuComing_Click();
    void mnuProgram_Click();
    // Editing (form1_editing.cpp).
    void mnuUndoStep_Click();
    void mnuRedo_Click();
    void mnuDelete_Click();
    void mnuCheckMap_Click();
    // Segment analysis (form1_segments.cpp).
    void mnuSegments_Click();
    // Projects (form1_project.cpp).
    void mnuOpenProject_Click();
    void mnuSaveProject_Click();
    void mnuSaveProjectAs_Click();
    // Keeps a recovery copy at file every interval ms while there are unsaved
    // changes, and first offers the copy an earlier run left there. The program
    // turns it on; tests that do not leave it off.
    void enableRecovery(const QString &file, int interval);
    // The project file the drawing was last saved to or opened from; empty
    // for a drawing never saved as a project.
    const QString &projectPath() const { return m_projectPath; }

    // A count as the count boxes show it: one leading blank.
    static QString countText(int count);

    // The start-up placement of the map window and the command column, in
    // twips.
    const ColumnLayout &columnLayout() const { return m_column; }
    LayoutConstants layoutConstants() const;

    // The controls and the other windows, for tests to look at and press.
    const Form1Ui &ui() const { return m_ui; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void connectHandlers();
    // Lays the guidance panel out for the map window as it is (at start-up
    // and when a base map is opened).
    void layoutGuidancePanel();
    // Shows a main-window menu message unless "Switch off Menu Messages?" is
    // ticked.
    void menuMessage(const QString &title, const QString &text);
    // Axial Line Analysis or Intersection Analysis: its guidance, the junctions
    // found when they are not, the analysis, then its result window.
    void runAnalysis(AnalysisKind kind);
    // The colour map asked for by the result window of that kind.
    void showColourMap(AnalysisKind kind);
    // Undo is offered only while there is a line.
    void lineCountChanged();
    // The result window of an analysis, made afresh when it does not exist.
    ResultWindow &resultWindow(AnalysisKind kind);
    // The measures of the drawing's lines with the junctions last found, radius n and
    // 3 with choice; lines gives them in the coordinates their lengths are wanted in.
    // Made as measureTable makes its table: nothing when cancelled or out of memory.
    std::optional<MeasureTable> lineMeasures(std::span<const PreciseLine> lines);
    // A measure table of n items made by make: beyond 30 items under the progress
    // bar on a thread of its own, the window taking no command but Cancel and
    // Escape meanwhile. Nothing when that run is cancelled or memory runs out
    // (after its box); make must read only what it owns.
    // The bar and Cancel are those of the result window that asked, if any.
    std::optional<MeasureTable>
    measuresShowingProgress(int n, const std::function<MeasureTable(const DepthProgress &report)> &make,
                            ResultWindow *asking = nullptr);
    // The measures of the lines (or junctions) of the drawing as it stands, at
    // radius n and 3, with choice as the batch tool's --choice gives it when
    // all are needed. Kept while the lines and junctions are the ones it was
    // made of; the colour maps, the plot and the export share it. Beyond 30
    // items it is made as an analysis runs, under the progress bar of the
    // result window that asked; null when that run is cancelled or memory
    // runs out (after its box).
    enum class MeasureNeed { All, AllButChoice };
    const MeasureTable *measureTable(AnalysisKind kind, MeasureNeed need, ResultWindow *asking);
    // View, Colour Map Of in a result window: that measure's colour map and legend.
    void colourMapOf(AnalysisKind kind, const std::string &measure);
    // The program's picture clipboard, made on first use.
    PictureStore &pictureStore();
    // A text export: the menu message, the save dialog, then the content
    // written through write() to a file that replaces the chosen one only when
    // complete. A failure shows one box naming the file and the reason;
    // Cancel is silent. True when the file was written.
    bool saveTextExport(const QString &title, const QString &text,
                        const std::function<Result<>(ReplacingFile &)> &write);
    // The progress bar for an analysis of n items: shown only beyond 30, with
    // the Cancel button beside it; true when shown, the run then a long one.
    // A result window's bar is passed for measures it asked for; null is the
    // main window's.
    // Reads a GIS or CAD layer off the window's thread with the progress bar and
    // Cancel; nothing when the user cancelled (or memory ran out, said).
    std::optional<LayerReadResult> readLayerInBackground(const std::string &path);
    bool startProgress(int items, QProgressBar *bar = nullptr);
    void showProgress(std::size_t done, std::size_t total, int items, QProgressBar *bar = nullptr);
    void endProgress(QProgressBar *bar = nullptr);
    // Runs one analysis under the progress bar: beyond 30 items on a thread of
    // its own, the window taking no command but Cancel and Escape meanwhile.
    // Nothing when it did not finish or was cancelled, the state then as it
    // was; memory running out shows a box and leaves the state as it was.
    std::optional<AnalysisRun> analyseShowingProgress(AnalysisKind kind);
    // Lines drawn in the map window and, scaled, in the preview.
    void drawLineOnMapAndPreview(const AxialLine &line, const QColor &mapColour, const QColor &previewColour);
    // The same for many lines, each picture painted in one pass.
    void drawLinesOnMapAndPreview(std::span<const AxialLine> lines, const QColor &mapColour,
                                  const QColor &previewColour);

    // A plain white picture the size of the map window, the base of an imported map.
    QImage whiteMapPicture() const;
    // The drawing's lines on the ground as a layer: imported lines as read, with
    // their source rows, attributes and CRS; lines drawn since placed through the
    // import's transform; in twips when nothing was imported.
    LayerOutput groundLayer() const;
    // The lines that junctions and measures are worked out on: an imported
    // map's on its ground in double precision, as the batch tool's --double
    // does, so its numbers do not depend on how it was fitted to the window;
    // empty for a map drawn in the window, which is worked out in its twips.
    std::vector<PreciseLine> groundLines() const;
    // Metres of ground to one map pixel, for a map with real coordinates (an
    // import or a georeferenced base map in a projected CRS); else none.
    std::optional<double> metresPerMapPixel() const;
    // All Measures of a result window to the file it chose: a layer by the
    // name's extension, else CSV records; on the ground for an imported map.
    void saveAllMeasures(ResultWindow &window, const QString &target);
    // The base map picture shown, as the map window's background.
    void showBaseMap(const QImage &picture);
    // A picture that knows where it lies on the ground as the base map: under
    // an imported map in its coordinates, or at one pixel to the pixel with the
    // drawing taking its coordinates and CRS. A failure shows its box.
    bool placeGeoreferencedBaseMap(const QString &path, const QString &title);
    // Before a command that would end the drawing of a project with unsaved
    // changes: Save, Discard or Cancel. True when the command may go on. A
    // drawing never kept as a project is not asked about, as always.
    bool keepChangesBefore(const QString &title);
    // The drawing, its unlinks, base map and settings as a project holds them.
    ProjectFile projectContent() const;
    // Writes the project to path, which becomes the project's file, saved; a
    // failure shows its box. True when written.
    bool writeProject(const QString &path, const QString &title);
    // Opens the project at path in place of the drawing.
    bool openProject(const QString &path, const QString &title);
    // The caption: the project's name and a mark for unsaved changes.
    void updateCaption();
    // Clear and Reload, or a drawing of its own in place of this one, as one
    // step of the undo stack named step; the result windows close.
    void newDrawing(std::vector<AxialLine> lines, const QString &step, std::vector<Unlink> unlinks = {});
    // The document's news: new lines drawn at the end, or a drawing to show afresh.
    void linesAppended(int firstNumber);
    void drawingChanged();
    // The open result windows say that they show an earlier drawing.
    void markResultsEarlier();
    // The count boxes and the commands on offer, after the drawing changed.
    void showCounts();
    // The marks of editing over the map window, on screen only: the selection,
    // a line or rectangle being dragged, the snap marker and the unlinks.
    void showEditMarks();
    // The mouse in Select and Unlink modes (form1_editing.cpp).
    void editMouseDown(int button, int shift, float x, float y);
    void editMouseMove(float x, float y);
    void editMouseUp(float x, float y);
    // How far a click reaches, in twips, for so many pixels of the screen.
    double reachTwips(double pixels) const;
    // Where a free end at (x, y) of a line from (fixedX, fixedY) goes: snapped
    // when Snap to Lines is on and a line is near, else where it is. skip is a
    // line not to snap to. Sets the snap marker.
    QPointF snappedEnd(float fixedX, float fixedY, float x, float y, int skip);
    // Shows a map problem: the view centred on it and its lines selected.
    void showOnMap(double x, double y, const std::vector<int> &lines);

    // How far from a crossing an unlink of the drawing may lie, in twips.
    static constexpr double UnlinkReachTwips = 30;

    Form1Ui m_ui;
    ProjectState m_state;
    DrawingDocument *m_document = nullptr;
    std::vector<int> m_selection;
    // False while a command draws the drawing's change itself.
    bool m_showChanges = true;
    // A drag in Select mode: a rectangle, one end of a line, or a whole line.
    struct EditDrag {
        enum class Kind { None, Rectangle, End, Line } kind = Kind::None;
        int line = 0;
        bool atEnd = false;
        float fromX = 0, fromY = 0, toX = 0, toY = 0;
        bool moved = false;
    };
    EditDrag m_editDrag;
    std::optional<QPointF> m_snapMarker;
    QPointer<MapCheckWindow> m_checkWindow;
    QString m_projectPath;
    // Where the base map came from: a picture file, the white map of an import
    // (blank), or the built-in map (neither).
    struct BaseMapSource {
        QString path;
        bool blank = false;
        bool georeferenced = false;
    };
    BaseMapSource m_baseMap;
    QString m_recoveryPath;
    QTimer *m_recoveryTimer = nullptr;
    Dialogs &m_dialogs;
    std::optional<int> m_splashInterval;
    // The long run in progress, if any; closing the window stops it first.
    BackgroundRun *m_run = nullptr;
    ColumnLayout m_column;
    // The button that began the line being dragged: only its release ends it.
    int m_dragButton = 0;
    // The map last imported from a GIS or CAD file, for writing the drawing back.
    std::shared_ptr<const ImportedMap> m_importedMap;
    // The measure tables, lines [0] and junctions [1], with the drawing they were made of.
    struct MeasureCache {
        std::uint64_t revision = 0;
        std::optional<MeasureTable> table;
        bool withChoice = false;
    };
    MeasureCache m_measureCache[2];
    // The last segment analysis: its settings, its segments (on the map's ground and
    // as drawn in the window) and its measures.
    SegmentSettings m_segmentSettings;
    struct SegmentResult {
        SegmentMap map;
        std::vector<AxialLine> drawn;
        MeasureTable table;
    };
    std::optional<SegmentResult> m_segments;
    ResultWindow &segmentWindow();
    void segmentColourMap(const std::string &measure);
    void saveSegmentMeasures(ResultWindow &window, const QString &target);
    // The lines the last axial analysis worked its values out for: the values
    // go out with the lines only while these are the lines drawn.
    std::vector<AxialLine> m_analysedLines;
};

} // namespace vesk
