#pragma once

#include "maps/colour_legend.h"
#include "maps/draw_item.h"
#include "maps/named_column.h"
#include "platform/dialogs.h"
#include "state/analysis_kind.h"
#include "state/project_state.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QProgressBar;
class QPushButton;

namespace vesk {

class PictureBox;
class PictureStore;
class ScatterPlotWindow;

// A result window: Form3 shows the axial analysis, Form4 the junction analysis.
// A grey window with one black result picture (Picture1, in the map window's
// twips), its own file dialog and the File, Edit and View menus. It reads no
// project state: what it draws comes from its owner, and what it needs of the
// owner it asks by signal (the colour map, the scores, the picture store), so
// a window whose owner is gone simply gets no answer. The main window owns it
// as a child top-level window, so it never outlives the main window; it
// deletes itself when closed, and the next analysis makes a fresh one. File
// failures show one box naming the file and the reason; Cancel is silent.
class ResultWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The gap that the window keeps around its picture when an analysis sizes
    // it, in twips.
    static constexpr int ExtraWidthTwips = 350;
    static constexpr int ExtraHeightTwips = 1000;

    // dialogs must outlive the window; parent is its owner (the main window).
    ResultWindow(AnalysisKind kind, Dialogs &dialogs, QWidget *parent = nullptr);

    AnalysisKind kind() const { return m_kind; }

    // As an analysis opens the window: normal state, the picture the map
    // window's outer size, the window 350 twips wider and 1000 twips taller
    // than the picture (menu bar included), shown, raised and active.
    void showAtMapSize(int mapWidthTwips, int mapHeightTwips);

    // A new result replaces the old one whole: the drawing goes (a picture the
    // user put in the window stays), and with it the legend and the mark of a
    // chosen dot.
    void clearResult();
    // An open scatter plot takes the values of the new result, keeping the
    // two measures chosen; one with nothing left to plot closes.
    void refreshScatterPlot();

    // Draws the items over what the picture shows, in order: segments in their
    // colour and pen width, discs outlined in their colour and pen width and,
    // when filled, filled solid with their fill colour.
    void drawItems(const std::vector<DrawItem> &items);
    // Whether the drawing has changed since the analysis shown: the caption
    // then says that the window shows an earlier drawing, and All Measures,
    // which would write the drawing as it is now, says so instead.
    void setShowsEarlierDrawing(bool earlier);

    // The menu handlers.
    void mnuOpen_Click();
    void mnuMap_Click();
    void mnuAccessData_Click();
    void mnuAllMeasures_Click();
    void mnuCopy_Click();
    void mnuPaste_Click();
    void mnuClear_Click();
    void mnuSyntax_Click();
    void mnuLegend_Click();
    void mnuScatter_Click();

    // View, Colour Map Of lists the measures that names() gives, asked each
    // time the submenu opens; choosing one emits measureMapRequested. The
    // submenu is offered once this is set.
    void setMeasureNames(std::function<std::vector<std::string>()> names);

    // What the axial window's scatter plot offers: per-line columns and the
    // lines, so a dot chosen in the plot marks its line on the map. View,
    // Scatter Plot is offered once this is set.
    struct PlotData {
        std::vector<NamedColumn> columns;
        std::vector<AxialLine> lines;
    };
    void setPlotData(std::function<PlotData()> plotData);
    ScatterPlotWindow *scatterPlot() const;
    // A line marked over the map (not part of it); none removes the mark.
    void markLine(const std::optional<AxialLine> &line);

    // Metres of ground to one map pixel at 1:1, when the map has real
    // coordinates: a printed map then gets a scale bar and a north arrow.
    void setGroundScale(std::function<std::optional<double>()> metresPerPixel);

    // The legend of the colour map just drawn; View, Legend shows it over
    // the picture (and in saved pictures) and is offered once there is one.
    void setLegend(const ColourLegend &legend);
    const ColourLegend &legend() const { return m_legend; }

    // The owner's answers, given while the signal that asks for them is
    // being handled: the score file's whole content, and the program's
    // picture store for Copy and Paste (held until the store goes).
    void provideScores(std::string records);
    void useClipboard(PictureStore &store);

    PictureBox *Picture1 = nullptr;
    CommonDialog CommonDialog1;
    // The progress of measures this window asked for, with their Cancel: hidden
    // but while such a run goes, then along the bottom of the picture.
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Command12 = nullptr;
    // Puts the bar and Cancel at the bottom of the picture as it is now.
    void placeProgress();

    QAction *mnuFile = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuSave = nullptr;
    QAction *mnuMap = nullptr;
    QAction *mnuAccessData = nullptr;
    QAction *mnuAllMeasures = nullptr;
    QAction *mnuEdit = nullptr;
    QAction *mnuCopy = nullptr;
    QAction *mnuPaste = nullptr;
    QAction *mnuClear = nullptr;
    QAction *mnuView = nullptr;
    QAction *mnuSyntax = nullptr;
    QAction *mnuColourMapOf = nullptr;
    QAction *mnuSurface = nullptr;
    QAction *mnuLegend = nullptr;
    QAction *mnuScatter = nullptr;

signals:
    // View, Syntax_Color_Map: the owner draws the colour map into the window.
    void colourMapRequested();
    // View, Colour Map Of, a measure: the owner draws that measure's colour map.
    void measureMapRequested(const QString &measure);
    // File, Save, AccessibilityScores is about to write: the owner answers
    // with provideScores(); without an answer the file is empty.
    void scoresWanted();
    // Edit, Copy or Paste needs the picture store: the owner answers with
    // useClipboard(); without one the command does nothing.
    void clipboardWanted();
    // File, Save, All Measures... chose its file: the owner writes the
    // measures there (and says what failed); without an owner nothing is written.
    void measuresWanted(const QString &target);

protected:
    // Closing while measures it asked for are made stops them; the window
    // stays, as the run's caller still draws into it.
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_caption;
    bool m_showsEarlierDrawing = false;
    void createMenus();
    PictureStore *clipboard();
    void updateOverlay();
    void listMeasures();

    AnalysisKind m_kind;
    Dialogs &m_dialogs;
    std::string m_scores;
    QPointer<PictureStore> m_clipboard;
    ColourLegend m_legend;
    std::optional<AxialLine> m_markedLine;
    std::function<PlotData()> m_plotData;
    std::function<std::optional<double>()> m_groundScale;
    std::function<std::vector<std::string>()> m_measureNames;
    std::vector<AxialLine> m_plotLines;
    QPointer<ScatterPlotWindow> m_scatterPlot;
};

} // namespace vesk
