#include "platform/drawing_record.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// Where a far end is brought in to: this far from the image's corner along
// its line, beyond every point that is kept as it is.
constexpr double FarEndReach = 4 * RasterRoom;

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool samePen(const DrawingRecord::Stroke &a, const DrawingRecord::Stroke &b)
{
    return a.colour == b.colour && a.penWidth == b.penWidth && a.invert == b.invert;
}

} // namespace

QPen mapPen(const QColor &colour, int width)
{
    return QPen(colour, qMax(1, width), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

bool withinRasterRoom(const QPointF &p, const QSize &size)
{
    return p.x() >= -RasterRoom && p.x() <= size.width() + RasterRoom && p.y() >= -RasterRoom
           && p.y() <= size.height() + RasterRoom;
}

// The line is placed by its distance from the corner, worked out from the
// cross product of the two ends rather than by stepping from one end, so that
// a segment from -1e30 to 1e30 keeps its place to the pixel instead of losing
// it to rounding at 1e30.
bool bringFarEndsIn(QPointF &from, QPointF &to, const QSize &size)
{
    if (!finite(from) || !finite(to))
        return false;
    const bool fromKept = withinRasterRoom(from, size);
    const bool toKept = withinRasterRoom(to, size);
    if (fromKept && toKept)
        return true;
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const double length = std::hypot(dx, dy);
    if (!(length > 0) || !std::isfinite(length))
        return false;
    const double ux = dx / length;
    const double uy = dy / length;
    // The foot of the perpendicular from the corner, and the ends' places
    // along the line from it.
    const double distance = from.x() * uy - from.y() * ux;
    if (std::abs(distance) > FarEndReach)
        return false;
    const double footX = distance * uy;
    const double footY = -distance * ux;
    const double fromAlong = from.x() * ux + from.y() * uy;
    const double toAlong = to.x() * ux + to.y() * uy;
    if (toAlong < -FarEndReach || fromAlong > FarEndReach)
        return false;
    if (!fromKept) {
        const double along = std::max(fromAlong, -FarEndReach);
        from = QPointF(footX + along * ux, footY + along * uy);
    }
    if (!toKept) {
        const double along = std::min(toAlong, FarEndReach);
        to = QPointF(footX + along * ux, footY + along * uy);
    }
    return true;
}

bool DrawingRecord::Stroke::sameShape(const Stroke &other) const
{
    return kind == other.kind && from == other.from && to == other.to && radius == other.radius
           && penWidth == other.penWidth && invert == other.invert && filled == other.filled
           && (kind != Kind::Picture || picture.cacheKey() == other.picture.cacheKey());
}

void DrawingRecord::add(Stroke stroke)
{
    // Inverting the same pixels twice leaves them as they were.
    if (stroke.invert && !m_strokes.empty() && m_strokes.back().sameShape(stroke)) {
        m_strokes.pop_back();
        return;
    }
    m_strokes.push_back(std::move(stroke));
}

void DrawingRecord::take(DrawingRecord &other)
{
    m_strokes.insert(m_strokes.end(), std::make_move_iterator(other.m_strokes.begin()),
                     std::make_move_iterator(other.m_strokes.end()));
    other.m_strokes.clear();
}

QRectF DrawingRecord::bounds() const
{
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    const auto reach = [&](const QPointF &p, double margin) {
        if (!finite(p) || !std::isfinite(margin))
            return;
        left = std::min(left, p.x() - margin);
        right = std::max(right, p.x() + margin);
        top = std::min(top, p.y() - margin);
        bottom = std::max(bottom, p.y() + margin);
    };
    for (const Stroke &s : m_strokes) {
        switch (s.kind) {
        case Stroke::Kind::Segment:
            reach(s.from, 0);
            reach(s.to, 0);
            break;
        case Stroke::Kind::Disc:
            reach(s.from, std::abs(s.radius));
            break;
        case Stroke::Kind::Picture:
            reach(s.from, 0);
            reach(s.from + QPointF(s.picture.width(), s.picture.height()), 0);
            break;
        }
    }
    if (left > right || top > bottom)
        return QRectF();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

void DrawingRecord::render(QPainter &painter, const ViewTransform &view, const QSize &target, bool raster) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    QList<QLineF> batch;
    QList<QPointF> dots;
    const Stroke *batchPen = nullptr;
    const auto flush = [&] {
        if (!batchPen)
            return;
        painter.setPen(mapPen(batchPen->colour, batchPen->penWidth));
        painter.setBrush(Qt::NoBrush);
        painter.setCompositionMode(batchPen->invert ? QPainter::RasterOp_NotDestination
                                                    : QPainter::CompositionMode_SourceOver);
        // Inverted strokes overlap one another only when drawn one by one.
        if (batchPen->invert) {
            for (const QLineF &l : batch)
                painter.drawLine(l);
            for (const QPointF &p : dots)
                painter.drawPoint(p);
        } else if (raster && batchPen->penWidth > 1 && batchPen->penWidth <= 5) {
            // On screen a narrow wide line is drawn as parallel one-pixel
            // lines side by side across it: the same pixels but for the
            // rounding of its ends, at a fraction of the cost of stroking.
            painter.setPen(QPen(batchPen->colour, 0));
            const int w = batchPen->penWidth;
            QList<QLineF> strands;
            strands.reserve(batch.size() * w);
            for (const QLineF &l : batch) {
                const bool steep = std::abs(l.dy()) > std::abs(l.dx());
                for (int k = 0; k < w; ++k) {
                    const double shift = k - (w - 1) / 2.0;
                    strands.append(l.translated(steep ? QPointF(shift, 0) : QPointF(0, shift)));
                }
            }
            painter.drawLines(strands);
            if (!dots.isEmpty()) {
                painter.setPen(mapPen(batchPen->colour, batchPen->penWidth));
                painter.drawPoints(dots.constData(), int(dots.size()));
            }
        } else {
            if (!batch.isEmpty())
                painter.drawLines(batch);
            if (!dots.isEmpty())
                painter.drawPoints(dots.constData(), int(dots.size()));
        }
        batch.clear();
        dots.clear();
        batchPen = nullptr;
    };

    for (const Stroke &s : m_strokes) {
        if (s.invert && !raster)
            continue;
        if (s.kind == Stroke::Kind::Segment) {
            if (batchPen && !samePen(*batchPen, s))
                flush();
            QPointF from = view.toWidget(s.from);
            QPointF to = view.toWidget(s.to);
            if (!bringFarEndsIn(from, to, target))
                continue;
            // A stroke wholly off the target is not handed to the engine.
            const double margin = s.penWidth + 2;
            if (std::max(from.x(), to.x()) < -margin || std::min(from.x(), to.x()) > target.width() + margin
                || std::max(from.y(), to.y()) < -margin || std::min(from.y(), to.y()) > target.height() + margin)
                continue;
            batchPen = &s;
            // A line of no length still shows as one pen-sized dot.
            if (from == to)
                dots.append(from);
            else
                batch.append(QLineF(from, to));
            continue;
        }
        flush();
        if (s.kind == Stroke::Kind::Picture) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(view.toWidget(QRectF(s.from, QSizeF(s.picture.size()))), s.picture);
            continue;
        }
        const QPointF centre = view.toWidget(s.from);
        const double radius = s.radius * view.scale;
        const double margin = std::abs(radius) + s.penWidth + 2;
        if (!std::isfinite(margin) || !withinRasterRoom(centre, target) || margin > RasterRoom)
            continue;
        const QRectF reach(centre.x() - margin, centre.y() - margin, 2 * margin, 2 * margin);
        if (!reach.intersects(QRectF(QPointF(0, 0), QSizeF(target))))
            continue;
        if (s.invert) {
            // Outline and fill inverted once together.
            QPainterPath covered;
            const double outer = std::abs(radius) + s.penWidth / 2.0;
            covered.addEllipse(centre, outer, outer);
            if (!s.filled) {
                const double inner = std::max(0.0, std::abs(radius) - s.penWidth / 2.0);
                covered.addEllipse(centre, inner, inner);
            }
            painter.setCompositionMode(QPainter::RasterOp_NotDestination);
            painter.fillPath(covered, Qt::white);
            continue;
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(mapPen(s.colour, s.penWidth));
        painter.setBrush(s.filled ? QBrush(s.fill) : QBrush(Qt::NoBrush));
        painter.drawEllipse(centre, radius, radius);
    }
    flush();
    painter.restore();
}

} // namespace vesk
