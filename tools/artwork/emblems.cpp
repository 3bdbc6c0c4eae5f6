/*
 * Draws two small square pictures, the logo and the help badge, on transparent images. Each
 * function works in its own design units, 100 or 76 to a side, and scales the painter, so pen
 * widths and font sizes grow with the picture.
 */
#include "emblems.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace vesk::artwork {

QImage drawLogo(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 100.0, size / 100.0);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(26, 42, 66));
    painter.drawRoundedRect(QRectF(2, 2, 96, 96), 16, 16);

    // A small axial map: the best connected line red, the most remote blue.
    struct Stroke {
        QLineF line;
        QColor colour;
        double width;
    };
    // Painted in this order, so the red stroke, the widest, ends up on top.
    const Stroke strokes[] = {
        {QLineF(14, 78, 60, 86), QColor(0, 85, 255), 4},  {QLineF(78, 14, 86, 62), QColor(0, 170, 255), 4},
        {QLineF(30, 14, 26, 74), QColor(0, 255, 85), 5},  {QLineF(16, 30, 84, 40), QColor(255, 255, 0), 6},
        {QLineF(12, 60, 88, 54), QColor(255, 170, 0), 6}, {QLineF(56, 10, 48, 90), QColor(255, 0, 0), 8},
    };
    for (const Stroke &s : strokes) {
        painter.setPen(QPen(s.colour, s.width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(s.line);
    }
    painter.setPen(QPen(QColor(26, 42, 66), 1.5));
    painter.setBrush(Qt::white);
    // These centres are fixed numbers set close to where strokes cross, not computed from them.
    // Moving a stroke means moving its dots too.
    for (const QPointF p : {QPointF(53.3, 36.5), QPointF(50.4, 56.2), QPointF(28.9, 32.4), QPointF(26.9, 59.4),
                            QPointF(80.6, 39.5), QPointF(83.4, 53.9)})
        painter.drawEllipse(p, 3.4, 3.4);
    return image;
}

QImage drawHelpIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(size / 76.0, size / 76.0);

    // The pen straddles the circle's edge, so the badge spans 2.5 to 73.5 and stays inside the 76
    // units.
    painter.setPen(QPen(QColor(220, 232, 246), 3));
    painter.setBrush(QColor(38, 102, 176));
    painter.drawEllipse(QRectF(4, 4, 68, 68));

    QFont font("URW Gothic");
    font.setPixelSize(52);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The text box sits one unit lower than the badge's own box.
    painter.drawText(QRectF(4, 5, 68, 68), Qt::AlignCenter, QStringLiteral("?"));
    return image;
}

} // namespace vesk::artwork
