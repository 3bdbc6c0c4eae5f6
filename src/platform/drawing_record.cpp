#include "platform/drawing_record.h"

#include "platform/pixel_lines.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace vesk {

namespace {

// Where a far end is brought in to: this far from the image's corner along
// its line, beyond every point that is kept as it is.
constexpr double FarEndReach = 4 * RasterRoom;

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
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

void DrawingRecord::clear()
{
    m_strokes.clear();
    m_batches.clear();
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
    m_strokes.reserve(m_strokes.size() + other.m_strokes.size());
    for (Stroke &stroke : other.m_strokes)
        add(std::move(stroke));
    other.clear();
}

void DrawingRecord::takeBatch(DrawingRecord &batch)
{
    Batch made;
    made.narrowest = std::numeric_limits<int>::max();
    made.first = m_strokes.size();
    made.count = batch.m_strokes.size();
    bool opaqueSegments = made.count > 0;
    for (const Stroke &s : batch.m_strokes) {
        if (s.kind != Stroke::Kind::Segment || s.invert) {
            opaqueSegments = false;
            break;
        }
        // A segment is the same whichever end it is drawn from.
        const bool ordered = s.from.x() < s.to.x() || (s.from.x() == s.to.x() && s.from.y() <= s.to.y());
        const QPointF a = ordered ? s.from : s.to, b = ordered ? s.to : s.from;
        std::uint64_t h = 0;
        for (const double v : {a.x(), a.y(), b.x(), b.y()}) {
            h += std::bit_cast<std::uint64_t>(v + 0.0) + 0x9e3779b97f4a7c15ull;
            h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
            h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
            h ^= h >> 31;
        }
        made.segments += h;
        made.narrowest = std::min(made.narrowest, s.penWidth);
        made.widest = std::max(made.widest, s.penWidth);
    }
    take(batch);
    if (!opaqueSegments)
        return;
    // An earlier batch over the same segments, with no pen wider than the
    // narrowest of the new one, is wholly drawn over.
    for (std::size_t k = 0; k < m_batches.size(); ++k) {
        const Batch old = m_batches[k];
        if (old.count != made.count || old.segments != made.segments || old.widest > made.narrowest)
            continue;
        const auto begin = m_strokes.begin() + static_cast<std::ptrdiff_t>(old.first);
        m_strokes.erase(begin, begin + static_cast<std::ptrdiff_t>(old.count));
        m_batches.erase(m_batches.begin() + static_cast<std::ptrdiff_t>(k));
        for (Batch &later : m_batches)
            if (later.first > old.first)
                later.first -= old.count;
        made.first -= old.count;
        break;
    }
    m_batches.push_back(made);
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

void DrawingRecord::render(QPainter &painter, const ViewTransform &view, const QSize &target, bool raster,
                           const std::optional<Recolour> &recolour) const
{
    const auto colourOf = [&recolour](const QColor &colour) { return recolour ? (*recolour)(colour) : colour; };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Segments wait in a batch of one colour, by pen width. Opaque segments
    // of one colour cover the same pixels in any order, so a batch holds them
    // across changes of width and each width is drawn in one call; inverted
    // ones cancel where they overlap, so their batch keeps to one width.
    struct Batch {
        bool open = false;
        QColor colour;
        bool invert = false;
        int invertWidth = 0;
        std::vector<std::vector<QLineF>> lines; // by pen width
        std::vector<std::vector<QPointF>> dots;
    } batch;
    std::vector<QLineF> strands;
    const auto flush = [&] {
        if (!batch.open)
            return;
        batch.open = false;
        painter.setBrush(Qt::NoBrush);
        painter.setCompositionMode(batch.invert ? QPainter::RasterOp_NotDestination
                                                : QPainter::CompositionMode_SourceOver);
        for (std::size_t w = 1; w < batch.lines.size(); ++w) {
            std::vector<QLineF> &lines = batch.lines[w];
            std::vector<QPointF> &dots = batch.dots[w];
            if (lines.empty() && dots.empty())
                continue;
            const int width = static_cast<int>(w);
            const QPen pen = mapPen(batch.colour, width);
            painter.setPen(pen);
            if (batch.invert) {
                // Inverted strokes overlap one another only when drawn one by one.
                for (const QLineF &l : lines)
                    painter.drawLine(l);
                for (const QPointF &p : dots)
                    painter.drawPoint(p);
            } else if (raster && width > 1 && drawPixelLines(painter, batch.colour, width, lines)) {
                // Straight into the pixels; dots still go through the painter.
                if (!dots.empty())
                    painter.drawPoints(dots.data(), static_cast<int>(dots.size()));
            } else if (raster && width > 1 && width <= 5) {
                // On screen a narrow wide line is drawn as parallel one-pixel
                // lines side by side across it: the same pixels but for the
                // rounding of its ends, at a fraction of the cost of stroking.
                painter.setPen(QPen(batch.colour, 0));
                strands.clear();
                strands.reserve(lines.size() * w);
                for (const QLineF &l : lines) {
                    const bool steep = std::abs(l.dy()) > std::abs(l.dx());
                    for (int k = 0; k < width; ++k) {
                        const double shift = k - (width - 1) / 2.0;
                        strands.push_back(l.translated(steep ? QPointF(shift, 0) : QPointF(0, shift)));
                    }
                }
                painter.drawLines(strands.data(), static_cast<int>(strands.size()));
                if (!dots.empty()) {
                    painter.setPen(pen);
                    painter.drawPoints(dots.data(), static_cast<int>(dots.size()));
                }
            } else {
                if (!lines.empty())
                    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
                if (!dots.empty())
                    painter.drawPoints(dots.data(), static_cast<int>(dots.size()));
            }
            lines.clear();
            dots.clear();
        }
    };
    const auto joins = [&batch, &colourOf](const Stroke &s) {
        return batch.open && batch.colour == colourOf(s.colour) && batch.invert == s.invert
               && (!s.invert || batch.invertWidth == s.penWidth);
    };

    for (const Stroke &s : m_strokes) {
        if (s.invert && !raster)
            continue;
        if (s.kind == Stroke::Kind::Segment) {
            QPointF from = view.toWidget(s.from);
            QPointF to = view.toWidget(s.to);
            if (!bringFarEndsIn(from, to, target))
                continue;
            // A stroke wholly off the target is not handed to the engine.
            const double margin = s.penWidth + 2;
            if (std::max(from.x(), to.x()) < -margin || std::min(from.x(), to.x()) > target.width() + margin
                || std::max(from.y(), to.y()) < -margin || std::min(from.y(), to.y()) > target.height() + margin)
                continue;
            if (!joins(s)) {
                flush();
                batch.open = true;
                batch.colour = colourOf(s.colour);
                batch.invert = s.invert;
                batch.invertWidth = s.penWidth;
            }
            const std::size_t width = static_cast<std::size_t>(std::max(1, s.penWidth));
            if (batch.lines.size() <= width) {
                batch.lines.resize(width + 1);
                batch.dots.resize(width + 1);
            }
            // A line of no length still shows as one pen-sized dot.
            if (from == to)
                batch.dots[width].push_back(from);
            else
                batch.lines[width].push_back(QLineF(from, to));
            continue;
        }
        flush();
        if (s.kind == Stroke::Kind::Picture) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(view.toWidget(QRectF(s.from, QSizeF(s.picture.size()))), s.picture);
            continue;
        }
        const QPointF centre = view.toWidget(s.from);
        // A disc marks a point: zoomed in, it keeps its size on screen, so that
        // crowded marks part; zoomed out, it shrinks with the map, so that a
        // whole map of them does not drown in its marks.
        const double radius = s.radius * std::min(1.0, view.scale);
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
        painter.setPen(mapPen(colourOf(s.colour), s.penWidth));
        painter.setBrush(s.filled ? QBrush(colourOf(s.fill)) : QBrush(Qt::NoBrush));
        painter.drawEllipse(centre, radius, radius);
    }
    flush();
    painter.restore();
}

} // namespace vesk
