#include "platform/pixel_lines.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <utility>
#include <vector>

namespace vesk {

namespace {

// Cuts the segment to the rectangle (Liang-Barsky); false when none of it is in.
bool clipTo(double &x0, double &y0, double &x1, double &y1, double left, double top, double right, double bottom)
{
    const double dx = x1 - x0, dy = y1 - y0;
    double enter = 0, leave = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter > leave)
            return false;
    }
    const double ox = x0, oy = y0;
    x0 = ox + enter * dx;
    y0 = oy + enter * dy;
    x1 = ox + leave * dx;
    y1 = oy + leave * dy;
    return true;
}

// Added before rounding down by a cast, so that values a little below 0 round down too.
constexpr int Offset = 1 << 16;

int nearest(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

} // namespace

bool drawPixelLines(QPainter &painter, const QColor &colour, int width, std::span<const QLineF> lines)
{
    QPaintDevice *device = painter.device();
    if (!device || device->devType() != QInternal::Image || width < 1 || colour.alpha() != 255)
        return false;
    auto *image = static_cast<QImage *>(device);
    const QImage::Format format = image->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
         && format != QImage::Format_ARGB32_Premultiplied)
        || image->devicePixelRatio() != 1.0 || painter.hasClipping() || !painter.deviceTransform().isIdentity()
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;

    const int w = image->width(), h = image->height();
    // The painter began on the image, so it is not shared: these are its pixels.
    uchar *const bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const QRgb pixel = colour.rgba();
    const auto put = [&](int x, int y) {
        if (static_cast<unsigned>(x) < static_cast<unsigned>(w) && static_cast<unsigned>(y) < static_cast<unsigned>(h))
            reinterpret_cast<QRgb *>(bits + y * stride)[x] = pixel;
    };

    // A round end: the pixels within half the pen's width of the end.
    std::vector<QPoint> end;
    if (width > 2) {
        const double r = width / 2.0;
        const int reach = static_cast<int>(std::ceil(r));
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (dx * dx + dy * dy <= r * r)
                    end.emplace_back(dx, dy);
    }
    const double first = -(width - 1) / 2.0; // the shift of the first run pixel across the line
    const double margin = width + 1.0;
    if (width >= Offset / 4)
        return false;

    for (const QLineF &line : lines) {
        double x0 = line.x1(), y0 = line.y1(), x1 = line.x2(), y1 = line.y2();
        if (!clipTo(x0, y0, x1, y1, -margin, -margin, w + margin, h + margin))
            continue;
        const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
        if (steep) {
            std::swap(x0, y0);
            std::swap(x1, y1);
        }
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const double slope = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0.0;
        const int along = steep ? h : w, across = steep ? w : h;
        const int from = std::max(nearest(x0), 0), to = std::min(nearest(x1), along - 1);
        // The run's first pixel, rounded to the nearest; the lines were cut
        // to a margin around the image, so the sum stays positive and the
        // cast rounds down.
        double b = y0 + slope * (from - x0) + first + 0.5 + Offset;
        for (int a = from; a <= to; ++a, b += slope) {
            const int start = static_cast<int>(b) - Offset;
            const int lo = std::max(start, 0), hi = std::min(start + width, across);
            if (steep) {
                QRgb *row = reinterpret_cast<QRgb *>(bits + a * stride);
                for (int k = lo; k < hi; ++k)
                    row[k] = pixel;
            } else {
                for (int k = lo; k < hi; ++k)
                    reinterpret_cast<QRgb *>(bits + k * stride)[a] = pixel;
            }
        }
        if (!end.empty()) {
            for (const QPointF &tip : {line.p1(), line.p2()}) {
                if (tip.x() < -margin || tip.y() < -margin || tip.x() > w + margin || tip.y() > h + margin)
                    continue;
                const int cx = nearest(tip.x()), cy = nearest(tip.y());
                for (const QPoint &d : end)
                    put(cx + d.x(), cy + d.y());
            }
        }
    }
    return true;
}

} // namespace vesk
