/*
 * Finds the lines under a point or inside a rectangle by testing them one by one. Picking first
 * chooses the nearest line as a whole, and only then is that one line asked whether an end is
 * close enough, so a near end of another line never wins. The loops count from 0 and the numbers
 * handed out are 1-based. No state is kept between calls.
 */
#include "geometry/line_picking.h"

#include <algorithm>
#include <cmath>

namespace vesk {

double distanceToLine(const PreciseLine &line, double x, double y)
{
    const double dx = line.x2 - line.x1;
    const double dy = line.y2 - line.y1;
    const double length2 = dx * dx + dy * dy;
    double t = 0;
    // t is the foot of the perpendicular as a share of the length, held to 0..1 so that beyond an
    // end the end itself counts: line (0, 0) to (10, 0) and point (13, 4) give 1.3, held to 1, and
    // distance 5. A line without length keeps t = 0 and is measured as a point.
    if (length2 > 0)
        t = std::clamp(((x - line.x1) * dx + (y - line.y1) * dy) / length2, 0.0, 1.0);
    return std::hypot(x - (line.x1 + t * dx), y - (line.y1 + t * dy));
}

double distanceToLine(const AxialLine &line, double x, double y)
{
    return distanceToLine(PreciseLine{line.x1, line.y1, line.x2, line.y2}, x, y);
}

std::optional<LinePick> pickLine(std::span<const AxialLine> lines, double x, double y, double reach, double endReach,
                                 int skip)
{
    std::optional<LinePick> best;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (static_cast<int>(i) + 1 == skip)
            continue;
        const double d = distanceToLine(lines[i], x, y);
        if (d <= reach && (!best || d <= best->distance))
            best = LinePick{static_cast<int>(i) + 1, LinePart::Middle, d};
    }
    if (!best)
        return best;
    const AxialLine &l = lines[static_cast<std::size_t>(best->line - 1)];
    const double toStart = std::hypot(x - l.x1, y - l.y1);
    const double toEnd = std::hypot(x - l.x2, y - l.y2);
    if (std::min(toStart, toEnd) <= endReach)
        best->part = toStart <= toEnd ? LinePart::Start : LinePart::End;
    return best;
}

namespace {

// Liang-Barsky: does the segment reach into the rectangle?
bool segmentTouches(const AxialLine &l, double left, double top, double right, double bottom)
{
    // t0..t1 is the stretch of the line still inside the edges tested so far. A negative p means
    // the line runs inwards over that edge, 0 that it runs parallel to it.
    double t0 = 0, t1 = 1;
    const double dx = double(l.x2) - l.x1, dy = double(l.y2) - l.y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {l.x1 - left, right - l.x1, l.y1 - top, bottom - l.y1};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
        } else {
            const double r = q[k] / p[k];
            if (p[k] < 0)
                t0 = std::max(t0, r);
            else
                t1 = std::min(t1, r);
            if (t0 > t1)
                return false;
        }
    }
    return true;
}

} // namespace

std::vector<int> linesInRectangle(std::span<const AxialLine> lines, double left, double top, double right,
                                  double bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    std::vector<int> inside;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (segmentTouches(lines[i], left, top, right, bottom))
            inside.push_back(static_cast<int>(i) + 1);
    }
    return inside;
}

} // namespace vesk
