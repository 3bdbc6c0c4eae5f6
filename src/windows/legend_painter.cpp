/*
 * Sizes the legend from its texts, then paints the panel, the title and one row for each entry.
 * The measuring and the drawing use the same two fonts, so the widest text fits its panel. The
 * painter gets its own state back at the end.
 */
#include "windows/legend_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace vesk {

namespace {
constexpr int Margin = 6; // from the corner and inside the panel
constexpr int Swatch = 12; // a colour's square
// With a 12 pixel swatch this leaves 3 pixels between the colours of neighbouring rows.
constexpr int RowPitch = 15;
// Text as filled outlines, so a vector drawing needs no font to show it.
void drawTextIn(QPainter &painter, const QRect &row, const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    // Centres ascent plus descent in the row: for a height of 15, an ascent of 10 and a descent of
    // 3 the baseline lies 11 below the top, with 1 pixel free above and below.
    const double baseline = row.top() + (row.height() + metrics.ascent() - metrics.descent()) / 2;
    QPainterPath outline;
    outline.addText(QPointF(row.left(), baseline), font, text);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(outline, Qt::black);
    painter.restore();
}

} // namespace

void paintLegend(QPainter &painter, const ColourLegend &legend, const QSize &area)
{
    if (legend.entries.empty() || area.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    QFont title = font;
    title.setBold(true);
    const QFontMetrics metrics(font);
    const QFontMetrics titleMetrics(title);

    const QString name = QString::fromStdString(legend.measure);
    int textWidth = titleMetrics.horizontalAdvance(name);
    for (const LegendEntry &entry : legend.entries)
        textWidth = qMax(textWidth,
                         Swatch + Margin + metrics.horizontalAdvance(QString::fromStdString(legendRangeText(entry))));
    const int rows = int(legend.entries.size());
    // The title takes a row of its own: three entries give a height of 15 * 4 + 2 * 6 = 72.
    const QRect panel(Margin, Margin, textWidth + 2 * Margin, RowPitch * (rows + 1) + 2 * Margin);

    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(panel);

    int y = panel.top() + Margin;
    drawTextIn(painter, QRect(panel.left() + Margin, y, textWidth, RowPitch), title, name);
    for (const LegendEntry &entry : legend.entries) {
        y += RowPitch;
        // Integer division puts the swatch 1 pixel below the top of its row.
        const QRect swatch(panel.left() + Margin, y + (RowPitch - Swatch) / 2, Swatch, Swatch);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(QColor(entry.colour.red, entry.colour.green, entry.colour.blue));
        painter.drawRect(swatch);
        // QRect::right() is the last pixel inside the swatch, hence the + 1 before the margin.
        drawTextIn(painter, QRect(swatch.right() + 1 + Margin, y, textWidth, RowPitch), font,
                   QString::fromStdString(legendRangeText(entry)));
    }
    painter.restore();
}

} // namespace vesk
