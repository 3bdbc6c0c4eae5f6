/*
 * Derives a view by settling its scale first and then solving widget = map * scale + offset for
 * the offset that puts one chosen point where it belongs.
 */
#include "platform/view_transform.h"

#include <algorithm>
#include <cmath>

namespace vesk {

ViewTransform ViewTransform::zoomedAbout(const QPointF &widgetPixel, double factor) const
{
    const double newScale = std::clamp(scale * factor, MinScale, MaxScale);
    const QPointF mapPoint = toMap(widgetPixel);
    ViewTransform zoomed;
    zoomed.scale = newScale;
    // From the identity, factor 2 about (100, 50) gives offset (-100, -50): the point lands at 200
    // - 100 = 100 across, as before.
    zoomed.offset = widgetPixel - mapPoint * newScale;
    return zoomed;
}

ViewTransform ViewTransform::fitting(const QRectF &mapRect, const QSizeF &area)
{
    ViewTransform view;
    // Written as !(x > 0) so that a NaN size also gives the identity view.
    if (!(mapRect.width() > 0) || !(mapRect.height() > 0) || area.isEmpty())
        return view;
    const double fit = std::min(area.width() / mapRect.width(), area.height() / mapRect.height());
    if (!std::isfinite(fit))
        return view;
    view.scale = std::clamp(fit, MinScale, MaxScale);
    const QPointF areaCentre(area.width() / 2, area.height() / 2);
    view.offset = areaCentre - mapRect.center() * view.scale;
    return view;
}

} // namespace vesk
