#pragma once

#include "platform/view_transform.h"

#include <QColor>
#include <QImage>
#include <QPen>
#include <QRectF>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace vesk {

// What has been drawn into a picture box, kept as strokes in map pixels so the
// drawing can be drawn again at any scale: segments and discs stay sharp with
// their pen widths in screen pixels, pictures are scaled. A stroke in invert
// mode that repeats the last one takes it away, as drawing it twice restores
// the image; so a rubber band leaves nothing behind however long it is dragged.
// A batch of opaque segments drawn over the same segments as an earlier batch,
// with pens at least as wide, hides that batch at every scale, so the earlier
// one is dropped: a colour map drawn again and again keeps one stroke per line.
class DrawingRecord
{
public:
    struct Stroke {
        enum class Kind { Segment, Disc, Picture } kind = Kind::Segment;
        QPointF from, to; // segment ends, or the disc's centre / the picture's corner in from
        double radius = 0; // disc radius in map pixels
        QColor colour; // pen colour
        int penWidth = 1; // pixels at every scale
        bool invert = false;
        bool filled = false;
        QColor fill;
        QImage picture;

        bool sameShape(const Stroke &other) const;
    };

    void clear();
    bool isEmpty() const { return m_strokes.empty(); }
    std::size_t size() const { return m_strokes.size(); }
    void add(Stroke stroke);
    // Room for n strokes in all, so a whole map is added without moving it again and again.
    void reserve(std::size_t n) { m_strokes.reserve(n); }
    // Moves every stroke of other to the end of this record.
    void take(DrawingRecord &other);
    // The same for a batch of opaque segments drawn together (what
    // PictureBox::drawSegments draws); an earlier batch it hides is dropped.
    void takeBatch(DrawingRecord &batch);

    // The map pixels the strokes reach, leaving out any end that is not a
    // finite number; empty when nothing is drawn.
    QRectF bounds() const;

    // One colour drawn as another, as a print on another background wants
    // (white lines on a white page drawn black).
    struct Recolour {
        QColor from, to;
        QColor operator()(const QColor &colour) const { return colour == from ? to : colour; }
    };

    // Draws the strokes through painter at the view. Invert strokes invert
    // only on a raster painter; a vector painter (SVG, PDF) leaves them out,
    // as they are transient marks. target is the painted area in pixels.
    void render(QPainter &painter, const ViewTransform &view, const QSize &target, bool raster,
                const std::optional<Recolour> &recolour = std::nullopt) const;

private:
    // A batch by the segments it covers: the sum of a 64-bit mix of each
    // segment's ends (whichever way round), which two different sets of
    // segments share with a chance of one in 2^64, and its narrowest and
    // widest pens.
    struct Batch {
        std::size_t first = 0, count = 0;
        std::uint64_t segments = 0;
        int narrowest = 0, widest = 0;
    };

    std::vector<Stroke> m_strokes;
    std::vector<Batch> m_batches;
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
