#pragma once

#include "maps/line_fit.h"
#include "maps/named_column.h"

#include <QImage>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QPainter;
class QPushButton;

namespace vesk {

class Dialogs;
struct CommonDialog;

// A window plotting one numeric column of the lines against another: one dot
// per line, the least-squares line and its r^2. Clicking a dot chooses its
// line. The plot saves as a picture or an SVG drawing; a file that cannot be
// written shows one box naming it and the reason.
class ScatterPlotWindow : public QWidget
{
    Q_OBJECT

public:
    // Starts on "Connectivity" against "Integration [HH]" (or "Integration")
    // when the columns have them, else the first two. dialogs must outlive the window.
    ScatterPlotWindow(Dialogs &dialogs, std::vector<NamedColumn> columns, QWidget *parent = nullptr);
    ~ScatterPlotWindow() override;

    void setColumns(std::vector<NamedColumn> columns);
    void chooseColumns(int x, int y);

    const LineFit &fit() const { return m_fit; }
    // "r² = 0.8123 (n = 42)", or what is missing for a fit.
    QString fitText() const;

    // The plot as drawn on screen, at a size in pixels.
    QImage plotImage(const QSize &size) const;
    void paintPlot(QPainter &painter, const QSize &size) const;
    // Widget pixels of item i's dot in a plot of the given size.
    QPointF dotAt(std::size_t i, const QSize &size) const;
    // The item whose dot lies within a few pixels of a point, or -1.
    int itemNear(const QPointF &point, const QSize &size) const;

    void saveAsPicture();
    void saveAsSvg();

    QComboBox *xColumn = nullptr;
    QComboBox *yColumn = nullptr;
    QWidget *plot = nullptr;
    QPushButton *savePicture = nullptr;
    QPushButton *saveSvg = nullptr;
    // The chosen dot's line and its two values, or empty.
    QLabel *chosenLine = nullptr;

signals:
    // A dot was clicked: its line, 1-based.
    void lineChosen(int line);

private:
    void refit();
    void showChosen();
    void dotClicked(const QPointF &point);

    Dialogs &m_dialogs;
    std::vector<NamedColumn> m_columns;
    LineFit m_fit;
    int m_chosen = -1;
    CommonDialog *m_dialog;
};

} // namespace vesk
