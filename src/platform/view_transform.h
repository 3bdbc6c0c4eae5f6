#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace vesk {

// Where the map lies in a window: a widget pixel is a map pixel (twips / 15)
// times the scale plus the offset. The identity shows the map as it always
// was, pixel for pixel from the top-left corner.
struct ViewTransform {
    double scale = 1.0;
    QPointF offset;

    static constexpr double MinScale = 1.0 / 4096;
    static constexpr double MaxScale = 256.0;

    bool isIdentity() const { return scale == 1.0 && offset.isNull(); }

    QPointF toWidget(const QPointF &mapPixel) const { return mapPixel * scale + offset; }
    QPointF toMap(const QPointF &widgetPixel) const { return (widgetPixel - offset) / scale; }
    QRectF toWidget(const QRectF &mapRect) const { return QRectF(toWidget(mapRect.topLeft()), mapRect.size() * scale); }

    // The same view scaled by factor (kept within the scale limits) so that
    // the map point under the widget point stays where it is.
    ViewTransform zoomedAbout(const QPointF &widgetPixel, double factor) const;

    // The view that shows the whole of mapRect (map pixels) centred in a
    // widget area of the given size, as large as fits.
    static ViewTransform fitting(const QRectF &mapRect, const QSizeF &area);
};

} // namespace vesk
