#pragma once

#include "maps/colour_legend.h"
#include "maps/draw_item.h"
#include "maps/named_column.h"
#include "state/project_state.h"
#include "platform/dialogs.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QPushButton;

namespace vesk {

class PictureBox;
class PictureStore;
class ScatterPlotWindow;

// A result window: Form3 shows the axial analysis, Form4 the junction analysis.
// A grey window with one black result picture (Picture1, in the map window's
// twips), its own file dialog and the File, Edit and View menus. It reads no
// project state: what it draws comes from its caller, its scores from the
// scoreRecords callback, and its colour map from the main window's hidden
// button that it presses. The window deletes itself when closed, so the next
// analysis makes a fresh one. File failures show one box naming the file and
// the reason; Cancel is silent.
class ResultWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum class Kind { Axial, Junctions }; // Form3, Form4

    // The gap that the window keeps around its picture when an analysis sizes
    // it, in twips.
    static constexpr int ExtraWidthTwips = 350;
    static constexpr int ExtraHeightTwips = 1000;

    // colourMapButton: pressed by View, Syntax_Color_Map (Command9 or
    // Command11 of the main window; may be null or go away first).
    // scoreRecords: the score file's whole content, asked for at each export.
    // clipboardStore: the program's picture store, made on first use.
    // dialogs must outlive the window.
    ResultWindow(Kind kind, Dialogs &dialogs, QPushButton *colourMapButton,
                 std::function<std::string()> scoreRecords,
                 std::function<PictureStore &()> clipboardStore, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }

    // As an analysis opens the window: normal state, the picture the map
    // window's outer size, the window 350 twips wider and 1000 twips taller
    // than the picture (menu bar included), shown.
    void showAtMapSize(int mapWidthTwips, int mapHeightTwips);

    // Draws the items over what the picture shows, in order: segments in their
    // colour and pen width, discs outlined in their colour and pen width and,
    // when filled, filled solid with their fill colour.
    void drawItems(const std::vector<DrawItem> &items);

    // The menu handlers.
    void mnuOpen_Click();
    void mnuMap_Click();
    void mnuAccessData_Click();
    void mnuCopy_Click();
    void mnuPaste_Click();
    void mnuClear_Click();
    void mnuSyntax_Click();
    void mnuLegend_Click();
    void mnuScatter_Click();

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

    // The legend of the colour map just drawn; View, Legend shows it over
    // the picture (and in saved pictures) and is offered once there is one.
    void setLegend(const ColourLegend &legend);
    const ColourLegend &legend() const { return m_legend; }

    // The score file's name for a chosen one: ".txt" added when it has no
    // extension.
    static QString scoreFileName(const QString &chosenName);

    PictureBox *Picture1 = nullptr;
    CommonDialog CommonDialog1;

    QAction *mnuFile = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuSave = nullptr;
    QAction *mnuMap = nullptr;
    QAction *mnuAccessData = nullptr;
    QAction *mnuEdit = nullptr;
    QAction *mnuCopy = nullptr;
    QAction *mnuPaste = nullptr;
    QAction *mnuClear = nullptr;
    QAction *mnuView = nullptr;
    QAction *mnuSyntax = nullptr;
    QAction *mnuSurface = nullptr;
    QAction *mnuLegend = nullptr;
    QAction *mnuScatter = nullptr;

private:
    void createMenus();
    void updateOverlay();

    Kind m_kind;
    Dialogs &m_dialogs;
    QPointer<QPushButton> m_colourMapButton;
    std::function<std::string()> m_scoreRecords;
    std::function<PictureStore &()> m_clipboardStore;
    ColourLegend m_legend;
    std::optional<AxialLine> m_markedLine;
    std::function<PlotData()> m_plotData;
    std::vector<AxialLine> m_plotLines;
    QPointer<ScatterPlotWindow> m_scatterPlot;
};

} // namespace vesk
