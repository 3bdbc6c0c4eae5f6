/*
 * Shows a list of measures as a scatter plot, one dot per row, with two drop-down lists choosing
 * the measure across and the measure up. A change of measures goes through refit, which recomputes
 * the fitted line and the label and asks for a repaint. One painting routine serves the screen,
 * the saved picture and the SVG, so the three look alike. Clicks are matched against the same dot
 * positions that are painted, and a hit is announced as a line number counted from 1. Columns,
 * combo boxes and chosen row must agree, so new columns are taken in through setColumns.
 */
#include "windows/scatter_plot_window.h"

#include "export/file_writer.h"
#include "platform/dialogs.h"
#include "platform/file_messages.h"
#include "platform/picture_files.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// Room around the plot for the axes' figures and names, in pixels.
constexpr double LeftRoom = 60, RightRoom = 20, TopRoom = 30, BottomRoom = 45;
constexpr double DotRadius = 3;
// A click up to and including 6 pixels from a dot's centre chooses it, twice the drawn radius.
constexpr double ClickReach = 6;

struct Range {
    double low = 0, high = 1;
};

// Gives the axis limits, skipping NaN and infinite values, with 5% of the spread added at both
// ends: 2 to 12 becomes 1.5 to 12.5. One repeated value is widened by 1 each way, so 4 alone gives
// 3 to 5 and its dot sits mid-axis.
Range rangeOf(const std::vector<double> &values)
{
    Range r{INFINITY, -INFINITY};
    for (const double v : values) {
        if (std::isfinite(v)) {
            r.low = std::min(r.low, v);
            r.high = std::max(r.high, v);
        }
    }
    // Without a finite value the limits are still +infinity and -infinity, the test fails, and the
    // default 0 to 1 is used.
    if (!(r.low <= r.high))
        return Range{};
    if (r.low == r.high)
        return Range{r.low - 1, r.high + 1};
    const double pad = (r.high - r.low) * 0.05;
    return Range{r.low - pad, r.high + pad};
}

// The plot widget: paints through its window and reports clicks.
class PlotView : public QWidget
{
public:
    PlotView(ScatterPlotWindow *owner, std::function<void(const QPointF &)> clicked)
        : QWidget(owner)
        , m_owner(owner)
        , m_clicked(std::move(clicked))
    {
        // At this size the rooms around the plot leave 280 by 225 pixels for the dots.
        setMinimumSize(360, 300);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_owner->paintPlot(painter, size());
    }
    void mousePressEvent(QMouseEvent *event) override { m_clicked(event->position()); }

private:
    ScatterPlotWindow *m_owner;
    std::function<void(const QPointF &)> m_clicked;
};

} // namespace

// The widgets must exist before setColumns runs, since it fills the combo boxes, clears the label
// and repaints the plot.
ScatterPlotWindow::ScatterPlotWindow(Dialogs &dialogs, std::vector<NamedColumn> columns, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_dialogs(dialogs)
    , m_dialog(new CommonDialog)
{
    setObjectName(QStringLiteral("frmScatterPlot"));
    setWindowTitle(QStringLiteral("Scatter Plot of the Axial Lines"));
    xColumn = new QComboBox(this);
    yColumn = new QComboBox(this);
    plot = new PlotView(this, [this](const QPointF &p) { dotClicked(p); });
    savePicture = new QPushButton(QStringLiteral("Save Picture..."), this);
    saveSvg = new QPushButton(QStringLiteral("Save SVG..."), this);
    chosenLine = new QLabel(this);
    chosenLine->setObjectName(QStringLiteral("chosenLine"));
    chosenLine->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("Across:"), this));
    choices->addWidget(xColumn, 1);
    choices->addWidget(new QLabel(QStringLiteral("Up:"), this));
    choices->addWidget(yColumn, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chosenLine, 1);
    buttons->addWidget(savePicture);
    buttons->addWidget(saveSvg);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(plot, 1);
    layout->addLayout(buttons);

    // These two serve the user's own choices; chooseColumns blocks them and calls refit itself.
    connect(xColumn, &QComboBox::currentIndexChanged, this, &ScatterPlotWindow::refit);
    connect(yColumn, &QComboBox::currentIndexChanged, this, &ScatterPlotWindow::refit);
    connect(savePicture, &QPushButton::clicked, this, &ScatterPlotWindow::saveAsPicture);
    connect(saveSvg, &QPushButton::clicked, this, &ScatterPlotWindow::saveAsSvg);
    setColumns(std::move(columns));
    resize(520, 460);
}

ScatterPlotWindow::~ScatterPlotWindow()
{
    // The dialog settings were made with new and given no Qt parent, so they are freed here.
    delete m_dialog;
}

// Replaces the data whole and drops the chosen dot, as its row number belonged to the old values.
// The shown pair is kept only when both names are found again; if one is gone, both axes go back
// to the defaults.
void ScatterPlotWindow::setColumns(std::vector<NamedColumn> columns)
{
    m_columns = std::move(columns);
    m_chosen = -1;
    chosenLine->clear();
    // New values of the same measures keep the pair the user chose.
    const QString shownX = xColumn->currentText(), shownY = yColumn->currentText();
    // The old names are read above because clear() loses them. Blocking keeps clear() and
    // addItem() from running refit on half-filled lists, and it lasts until this method returns.
    const QSignalBlocker blockX(xColumn), blockY(yColumn);
    xColumn->clear();
    yColumn->clear();
    // The defaults are the first column across and the second up, or the first on both axes when
    // there is just one. The names tested below override them: Connectivity at 2 and Integration
    // at 4 give x = 2, y = 4.
    int x = 0, y = m_columns.size() > 1 ? 1 : 0;
    int keptX = -1, keptY = -1;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const QString name = QString::fromStdString(m_columns[i].name);
        xColumn->addItem(name);
        yColumn->addItem(name);
        if (name == QLatin1String("Connectivity"))
            x = int(i);
        if (name == QLatin1String("Integration [HH]") || name == QLatin1String("Integration"))
            y = int(i);
        if (name == shownX)
            keptX = int(i);
        if (name == shownY)
            keptY = int(i);
    }
    if (keptX >= 0 && keptY >= 0)
        chooseColumns(keptX, keptY);
    else
        chooseColumns(x, y);
}

void ScatterPlotWindow::chooseColumns(int x, int y)
{
    {
        // Blocked so that setting two indexes causes one refit below, not one for each. With no
        // columns, index 0 finds no item and the current index stays -1, which refit treats as
        // nothing to plot.
        const QSignalBlocker blockX(xColumn), blockY(yColumn);
        xColumn->setCurrentIndex(x);
        yColumn->setCurrentIndex(y);
    }
    refit();
}

// The chosen row survives a change of measure, since a row means the same line in each column;
// only its label is made anew.
void ScatterPlotWindow::refit()
{
    const int x = xColumn->currentIndex(), y = yColumn->currentIndex();
    m_fit =
        (x >= 0 && y >= 0) ? fitLine(m_columns[std::size_t(x)].values, m_columns[std::size_t(y)].values) : LineFit{};
    showChosen();
    plot->update();
}

void ScatterPlotWindow::showChosen()
{
    const int x = xColumn->currentIndex(), y = yColumn->currentIndex();
    if (m_chosen < 0 || x < 0 || y < 0) {
        chosenLine->clear();
        return;
    }
    // The values as the measure table holds them, with the column names.
    const auto value = [this](int column) {
        const std::vector<double> &values = m_columns[std::size_t(column)].values;
        const std::size_t i = std::size_t(m_chosen);
        // A column may be shorter than the row number asks for, and the label then says none.
        return i < values.size() ? QString::number(values[i], 'g', 7) : QStringLiteral("none");
    };
    chosenLine->setText(QStringLiteral("Line %1: %2 %3, %4 %5")
                            .arg(m_chosen + 1)
                            .arg(QString::fromStdString(m_columns[std::size_t(x)].name), value(x),
                                 QString::fromStdString(m_columns[std::size_t(y)].name), value(y)));
}

QString ScatterPlotWindow::fitText() const
{
    if (!m_fit.valid)
        return QStringLiteral("No line can be fitted (n = %1)").arg(m_fit.pairs);
    return QStringLiteral("r\u00b2 = %1 (n = %2)").arg(m_fit.r2, 0, 'f', 4).arg(m_fit.pairs);
}

// Maps row i to pixels, with y turned over because pixels count downwards. At 360 by 300 a value
// in the middle of both ranges lands at 60 + 140 = 200 across and 30 + 225 - 112.5 = 142.5 down. A
// missing row or measure gives NaN, and a non-finite value gives a non-finite coordinate, which
// callers must expect.
QPointF ScatterPlotWindow::dotAt(std::size_t i, const QSize &size) const
{
    const int x = xColumn->currentIndex(), y = yColumn->currentIndex();
    if (x < 0 || y < 0)
        return QPointF(NAN, NAN);
    const std::vector<double> &xs = m_columns[std::size_t(x)].values;
    const std::vector<double> &ys = m_columns[std::size_t(y)].values;
    if (i >= xs.size() || i >= ys.size())
        return QPointF(NAN, NAN);
    const Range rx = rangeOf(xs), ry = rangeOf(ys);
    const double w = size.width() - LeftRoom - RightRoom, h = size.height() - TopRoom - BottomRoom;
    return QPointF(LeftRoom + (xs[i] - rx.low) / (rx.high - rx.low) * w,
                   TopRoom + h - (ys[i] - ry.low) / (ry.high - ry.low) * h);
}

int ScatterPlotWindow::itemNear(const QPointF &point, const QSize &size) const
{
    int best = -1;
    double bestDistance = ClickReach;
    const std::size_t n = m_columns.empty() ? 0 : m_columns.front().values.size();
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF d = dotAt(i, size) - point;
        const double distance = std::hypot(d.x(), d.y());
        // A NaN or infinite distance fails this test, so rows without a dot can't be chosen. On a
        // tie the later row wins, which is also the one painted on top.
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}

void ScatterPlotWindow::dotClicked(const QPointF &point)
{
    // The size must be the one the view was painted at, or clicks would miss their dots. A click
    // on empty ground leaves the earlier choice standing and emits nothing.
    const int item = itemNear(point, plot->size());
    if (item < 0)
        return;
    m_chosen = item;
    showChosen();
    plot->update();
    emit lineChosen(item + 1);
}

// Draws for the size given, not the widget's own, so it can paint on other devices. Both ways out
// restore the painter's state.
void ScatterPlotWindow::paintPlot(QPainter &painter, const QSize &size) const
{
    painter.save();
    // A new QImage starts with undefined pixels, so this fill has to cover the whole size.
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const QRectF area(LeftRoom, TopRoom, size.width() - LeftRoom - RightRoom, size.height() - TopRoom - BottomRoom);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(area);
    const int x = xColumn->currentIndex(), y = yColumn->currentIndex();
    if (x < 0 || y < 0) {
        painter.restore();
        return;
    }
    const NamedColumn &xs = m_columns[std::size_t(x)];
    const NamedColumn &ys = m_columns[std::size_t(y)];
    const Range rx = rangeOf(xs.values), ry = rangeOf(ys.values);

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    painter.setFont(font);
    const auto figure = [](double v) { return QString::number(v, 'g', 4); };
    painter.drawText(QRectF(area.left(), area.bottom() + 4, 80, 16), Qt::AlignLeft, figure(rx.low));
    painter.drawText(QRectF(area.right() - 80, area.bottom() + 4, 80, 16), Qt::AlignRight, figure(rx.high));
    painter.drawText(QRectF(0, area.bottom() - 16, LeftRoom - 4, 16), Qt::AlignRight, figure(ry.low));
    painter.drawText(QRectF(0, area.top(), LeftRoom - 4, 16), Qt::AlignRight, figure(ry.high));
    painter.drawText(QRectF(area.left(), area.bottom() + 22, area.width(), 18), Qt::AlignHCenter,
                     QString::fromStdString(xs.name));
    painter.save();
    // After the turn, the text's own x axis runs up the screen from the middle of the plot's left
    // side, so a box centred on 0 and as wide as the plot is high centres the name. It covers 6 to
    // 24 pixels from the left edge.
    painter.translate(14, area.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-area.height() / 2, -8, area.height(), 18), Qt::AlignHCenter,
                     QString::fromStdString(ys.name));
    painter.restore();
    painter.drawText(QRectF(area.left(), 6, area.width(), 18), Qt::AlignLeft, fitText());

    // Set only after the figures and names, which lie outside the area. It cuts the fitted line
    // where that leaves the value range; the 5% margin keeps dots whole, being about 10 pixels at
    // a height of 225 against a radius of 3.
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The fitted line under the dots, so every dot shows whole.
    if (m_fit.valid) {
        // The same mapping as dotAt, for values that are not rows; change the two together or the
        // line drifts from the dots.
        const auto at = [&](double v) {
            const double yv = m_fit.slope * v + m_fit.intercept;
            return QPointF(area.left() + (v - rx.low) / (rx.high - rx.low) * area.width(),
                           area.bottom() - (yv - ry.low) / (ry.high - ry.low) * area.height());
        };
        painter.setPen(QPen(QColor(0, 140, 0), 2));
        painter.drawLine(at(rx.low), at(rx.high));
    }
    painter.setPen(Qt::NoPen);
    const std::size_t n = std::min(xs.values.size(), ys.values.size());
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF dot = dotAt(i, size);
        if (!std::isfinite(dot.x()) || !std::isfinite(dot.y()))
            continue;
        painter.setBrush(int(i) == m_chosen ? QColor(255, 0, 0) : QColor(0, 0, 160));
        painter.drawEllipse(dot, DotRadius, DotRadius);
    }
    painter.restore();
}

QImage ScatterPlotWindow::plotImage(const QSize &size) const
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    paintPlot(painter, size);
    return image;
}

void ScatterPlotWindow::saveAsPicture()
{
    const QString title = QStringLiteral("Saving the Scatter Plot");
    m_dialog->filter = QStringLiteral("Pictures (*.png;*.bmp;*.jpg)|*.png;*.bmp;*.jpg");
    // Cancel gives no name, and the method then ends without a message.
    const std::optional<QString> chosen = m_dialogs.chooseSaveTarget(this, *m_dialog, pictureSaveName);
    if (!chosen)
        return;
    const Result<void, QString> written = writePictureFile(plotImage(plot->size()), *chosen);
    if (!written)
        m_dialogs.fileError(this, title, written.error());
}

void ScatterPlotWindow::saveAsSvg()
{
    const QString title = QStringLiteral("Saving the Scatter Plot");
    m_dialog->filter = QStringLiteral("SVG drawing (*.svg)|*.svg");
    const std::optional<QString> chosen = m_dialogs.chooseSaveTarget(this, *m_dialog, [](const QString &name) {
        // An ending in any letter case counts: PLOT.SVG stays, while plot.v2 becomes plot.v2.svg.
        return QFileInfo(name).suffix().toLower() == QLatin1String("svg") ? name : name + QStringLiteral(".svg");
    });
    if (!chosen)
        return;
    const QString target = *chosen;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter must finish before the bytes are read, because the generator completes the
        // document when painting ends. Leaving this block destroys the painter first, then the
        // generator.
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(plot->size());
        // With the view box equal to the size, one drawing unit is one pixel of the plot on
        // screen.
        svg.setViewBox(QRect(QPoint(0, 0), plot->size()));
        svg.setTitle(windowTitle());
        QPainter painter(&svg);
        paintPlot(painter, plot->size());
    }
    // The file is touched only now, with the whole drawing already in memory.
    const Result<> written =
        writeFileReplacing(QFile::encodeName(target).toStdString(), std::string_view(bytes.constData(), bytes.size()));
    if (!written) {
        m_dialogs.fileError(
            this, title, notWrittenMessage(SavedThing::File, target, QString::fromLocal8Bit(written.error().c_str())));
    }
}

} // namespace vesk
