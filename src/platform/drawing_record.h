#pragma once

#include "platform/view_transform.h"

#include <QColor>
#include <QImage>
#include <QPen>
#include <QRectF>

#include <vector>

class QPainter;

namespace vesk {

// What has been drawn into a picture box, kept as strokes in map pixels so the
// drawing can be drawn again at any scale: segments and discs stay sharp with
// their pen widths in screen pixels, pictures are scaled. A stroke in invert
// mode that repeats the last one takes it away, as drawing it twice restores
// the image; so a rubber band leaves nothing behind however long it is dragged.
class DrawingRecord
{
public:
    struct Stroke {
        enum class Kind { Segment, Disc, Picture } kind = Kind::Segment;
        QPointF from, to;        // segment ends, or the disc's centre / the picture's corner in from
        double radius = 0;       // disc radius in map pixels
        QColor colour;           // pen colour
        int penWidth = 1;        // pixels at every scale
        bool invert = false;
        bool filled = false;
        QColor fill;
        QImage picture;

        bool sameShape(const Stroke &other) const;
    };

    void clear() { m_strokes.clear(); }
    bool isEmpty() const { return m_strokes.empty(); }
    std::size_t size() const { return m_strokes.size(); }
    void add(Stroke stroke);
    // Moves every stroke of other to the end of this record.
    void take(DrawingRecord &other);

    // The map pixels the strokes reach, leaving out any end that is not a
    // finite number; empty when nothing is drawn.
    QRectF bounds() const;

    // Draws the strokes through painter at the view. Invert strokes invert
    // only on a raster painter; a vector painter (SVG, PDF) leaves them out,
    // as they are transient marks. target is the painted area in pixels.
    void render(QPainter &painter, const ViewTransform &view, const QSize &target, bool raster) const;

private:
    std::vector<Stroke> m_strokes;
};

// The pens of the map window: wide pens end in round caps and joins.
QPen mapPen(const QColor &colour, int width);

// Brings segment ends lying far outside an image of the given size in along
// the segment, so the raster engine can draw them; false when nothing of the
// segment comes near the image or an end is not finite.
bool bringFarEndsIn(QPointF &from, QPointF &to, const QSize &size);

// True when a point lies near enough to an image of the given size for the
// raster engine to take it as it is.
bool withinRasterRoom(const QPointF &p, const QSize &size);

// How far, in pixels, a disc may reach before it is left out.
inline constexpr double RasterRoom = 1 << 20;

} // namespace vesk
