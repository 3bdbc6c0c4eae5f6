#pragma once

#include <QColor>
#include <QLineF>

#include <span>

class QPainter;

namespace vesk {

// Opaque map lines written straight into the pixels of the image a painter
// draws on, for redrawing a large map at a view: across each line a run of
// `width` pixels at every step along it (the map window's narrow-line rule),
// and a round end of the pen's width at both ends of a line wider than 2.
// A line of a few pixels costs a few pixel writes rather than a trip through
// the paint engine. Taken only when the painter draws untransformed and
// unclipped into a 32-bit image; otherwise nothing is drawn and false is
// returned, so the caller draws through the painter.
bool drawPixelLines(QPainter &painter, const QColor &colour, int width, std::span<const QLineF> lines);

} // namespace vesk
