/*
 * Paints the program's banner in fixed 600 x 289 design units, which drawBanner scales to the size
 * asked for. The map on its panel is computed: sampleAxialMap finds where the lines cross,
 * measures by breadth-first search how many steps each line is from the others, and scales the
 * results to 0..1. paintBanner then takes colour, width and painting order from those values, so
 * moving one line can recolour the rest.
 */
#include "banner.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <vector>

namespace vesk::artwork {

namespace {

// The 13 colours of the syntax colour maps, most accessible first.
const std::array<QColor, 13> Palette = {
    QColor(255, 0, 0),   QColor(255, 85, 0), QColor(255, 170, 0), QColor(255, 255, 0), QColor(170, 255, 0),
    QColor(85, 255, 0),  QColor(0, 255, 0),  QColor(0, 255, 85),  QColor(0, 255, 170), QColor(0, 255, 255),
    QColor(0, 170, 255), QColor(0, 85, 255), QColor(0, 0, 255)};

// Only a point that lies on both segments counts. Parallel lines, and lines that would meet only
// if extended, give nullopt and so do not become neighbours.
std::optional<QPointF> crossing(const QLineF &a, const QLineF &b)
{
    QPointF point;
    if (a.intersects(b, &point) != QLineF::BoundedIntersection)
        return std::nullopt;
    return point;
}

// The banner's axial map, coloured by the lines' real integration: each
// line's total depth to every other line, inverted and scaled to 0..1.
struct AxialPicture {
    std::vector<QLineF> lines;
    std::vector<double> values;
    std::vector<QPointF> junctions;
};

AxialPicture sampleAxialMap(const QRectF &area)
{
    // Turns fractions of the area into painter units. paintBanner passes an area at (316, 28) of
    // 256 x 233, so (0.04, 0.33) lands at about (326.2, 104.9).
    const auto at = [&](double x, double y) {
        return QPointF(area.left() + x * area.width(), area.top() + y * area.height());
    };
    AxialPicture map;
    const std::array<std::array<double, 4>, 13> ends = {{
        {0.04, 0.33, 0.97, 0.30}, // the high street
        {0.10, 0.57, 0.93, 0.62}, // its parallel
        {0.50, 0.03, 0.47, 0.97}, // the avenue
        {0.22, 0.04, 0.26, 0.72},
        {0.76, 0.05, 0.72, 0.80},
        {0.08, 0.86, 0.60, 0.92},
        {0.30, 0.12, 0.68, 0.46},
        {0.14, 0.05, 0.42, 0.15},
        {0.60, 0.08, 0.94, 0.16},
        {0.88, 0.10, 0.90, 0.92},
        {0.04, 0.18, 0.16, 0.78},
        {0.62, 0.76, 0.96, 0.84},
        {0.34, 0.66, 0.38, 0.95},
    }};
    for (const auto &e : ends)
        map.lines.emplace_back(at(e[0], e[1]), at(e[2], e[3]));

    const std::size_t n = map.lines.size();
    std::vector<std::vector<std::size_t>> neighbours(n);
    // Starting j after i tests each pair once, so a junction is recorded once. The link is stored
    // both ways because the search may arrive from either line.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (const auto point = crossing(map.lines[i], map.lines[j])) {
                neighbours[i].push_back(j);
                neighbours[j].push_back(i);
                map.junctions.push_back(*point);
            }

    std::vector<double> raw(n, 0.0);
    for (std::size_t from = 0; from < n; ++from) {
        // A depth of -1 marks a line not yet reached; it also stops a line from being queued
        // twice.
        std::vector<int> depth(n, -1);
        std::deque<std::size_t> queue{from};
        depth[from] = 0;
        long total = 0;
        while (!queue.empty()) {
            const std::size_t line = queue.front();
            queue.pop_front();
            total += depth[line];
            for (std::size_t next : neighbours[line])
                if (depth[next] < 0) {
                    depth[next] = depth[line] + 1;
                    queue.push_back(next);
                }
        }
        // Fewer steps give a larger value: totals of 20 and 25 become 0.05 and 0.04. A line that
        // reaches no other has total 0 and takes 0 here, which avoids dividing by zero.
        raw[from] = total > 0 ? 1.0 / double(total) : 0.0;
    }
    const auto [low, high] = std::minmax_element(raw.begin(), raw.end());
    // Stretches the range so that the lowest line gets 0 and the highest 1. If all are equal the
    // range is zero, and each line gets 1.0 instead.
    for (double r : raw)
        map.values.push_back(*high > *low ? (r - *low) / (*high - *low) : 1.0);
    return map;
}

QColor paletteColour(double value)
{
    // Value 1 gives index 1 (red), 0 gives 13 (blue) and 0.5 gives 13 - 6 = 7, the middle green.
    // The index counts from 1, hence the - 1 below.
    const int index = 13 - int(std::lround(value * 12));
    return Palette[std::clamp(index, 1, 13) - 1];
}

// Everything in the 600 x 289 design; smaller banners scale the painter.
void paintBanner(QPainter &painter)
{
    QLinearGradient sky(0, 0, 0, 289);
    sky.setColorAt(0, QColor(26, 42, 66));
    sky.setColorAt(1, QColor(13, 24, 40));
    painter.fillRect(QRectF(0, 0, 600, 289), sky);

    // The map panel: faint street blocks under the axial lines.
    const QRectF panel(306, 20, 276, 249);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 35, 56));
    painter.drawRoundedRect(panel, 10, 10);
    painter.setBrush(QColor(37, 60, 90));
    const std::array<double, 6> columns = {0, 0.2, 0.44, 0.55, 0.8, 1.0};
    const std::array<double, 6> rows = {0, 0.26, 0.40, 0.68, 0.88, 1.0};
    for (std::size_t c = 0; c + 1 < columns.size(); ++c)
        for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
            // Each block is drawn 5 units in from its cell on every side, which leaves 10-unit
            // streets between neighbours. The first column is 0.2 * 252 - 10 = 40.4 wide; a cell
            // under 10 units would give a negative size.
            const QRectF block(panel.left() + 12 + columns[c] * (panel.width() - 24) + 5,
                               panel.top() + 12 + rows[r] * (panel.height() - 24) + 5,
                               (columns[c + 1] - columns[c]) * (panel.width() - 24) - 10,
                               (rows[r + 1] - rows[r]) * (panel.height() - 24) - 10);
            painter.drawRoundedRect(block, 3, 3);
        }

    const AxialPicture map = sampleAxialMap(panel.adjusted(10, 8, -10, -8));
    std::vector<std::size_t> order(map.lines.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indices, not lines, so that lines and values stay matched. Ascending order paints the
    // best connected lines last, on top of the others.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return map.values[a] < map.values[b]; });
    for (std::size_t i : order) {
        painter.setPen(QPen(paletteColour(map.values[i]), 1.5 + 3.5 * map.values[i], Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(map.lines[i]);
    }
    painter.setPen(QPen(QColor(13, 24, 40), 1.2));
    painter.setBrush(Qt::white);
    for (const QPointF &junction : map.junctions)
        painter.drawEllipse(junction, 2.6, 2.6);

    // The name, the colour scale and what the program does.
    QFont title("URW Gothic");
    title.setPixelSize(96);
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(30, 128), QStringLiteral("VESK"));

    painter.setPen(Qt::NoPen);
    // The 13 swatches share 236 units, about 18.15 each. The extra 0.5 of width overlaps the next
    // swatch and hides the seam that antialiasing would leave.
    const double swatch = 236.0 / Palette.size();
    for (std::size_t i = 0; i < Palette.size(); ++i) {
        painter.setBrush(Palette[i]);
        painter.drawRect(QRectF(36 + i * swatch, 148, swatch + 0.5, 9));
    }

    QFont text("Liberation Sans");
    text.setPixelSize(19);
    painter.setFont(text);
    painter.setPen(QColor(205, 218, 234));
    painter.drawText(QPointF(36, 192), QStringLiteral("Space syntax analysis"));
    painter.drawText(QPointF(36, 216), QStringLiteral("of axial lines and junctions"));
    text.setPixelSize(13);
    painter.setFont(text);
    painter.setPen(QColor(128, 148, 172));
    painter.drawText(QPointF(36, 262), QStringLiteral("Version 1.0"));
}

} // namespace

QImage drawBanner(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Width and height scale separately: 459 x 221 gives about 0.765 both ways, while other
    // proportions would stretch the drawing.
    painter.scale(width / 600.0, height / 289.0);
    paintBanner(painter);
    return image;
}

} // namespace vesk::artwork
