/*
 * Moves a line's free end onto another line so that the float and the double junction test both
 * find the meeting. An end within reach comes first; a point along a line is sought only when no
 * end is in reach. A candidate that fails the tests is pushed on in small steps by meetingEnd.
 */
#include "geometry/snapping.h"

#include "geometry/line_picking.h"
#include "geometry/segment_test.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

PreciseLine precise(const AxialLine &l)
{
    return {l.x1, l.y1, l.x2, l.y2};
}

// The end at (px, py), or carried on along the line from the fixed end until
// the two tests agree that it meets target. Nothing when no small step does.
std::optional<std::pair<float, float>> meetingEnd(const AxialLine &target, float fixedX, float fixedY, double px,
                                                  double py)
{
    const double dx = px - fixedX, dy = py - fixedY;
    const double length = std::hypot(dx, dy);
    // Steps are lengths in the map's units, smallest first: from (0, 0) to (100, 0), step 0.03
    // tries (100.03, 0). The tests run on the rounded floats, the very values returned.
    for (const double step : {0.0, 0.01, 0.03, 0.1, 0.3, 1.0}) {
        const double along = length > 0 ? step / length : 0;
        const float ex = static_cast<float>(px + dx * along);
        const float ey = static_cast<float>(py + dy * along);
        if (meetInBothTests({fixedX, fixedY, ex, ey}, target))
            return std::make_pair(ex, ey);
        // With no length there is no direction, so further steps would only repeat the same point.
        if (length == 0)
            break;
    }
    return std::nullopt;
}

} // namespace

bool meetInBothTests(const AxialLine &a, const AxialLine &b)
{
    return crossFloat32(a, b).has_value() && crossDouble(precise(a), precise(b)).has_value();
}

std::optional<SnapPoint> snapEnd(std::span<const AxialLine> lines, float fixedX, float fixedY, float x, float y,
                                 double reach, int skip)
{
    // Ends first: a street that stops on another's end is the common case.
    double best = reach;
    std::optional<SnapPoint> snap;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (static_cast<int>(i) + 1 == skip)
            continue;
        const AxialLine &l = lines[i];
        for (const auto &[ex, ey] : {std::make_pair(l.x1, l.y1), std::make_pair(l.x2, l.y2)}) {
            const double d = std::hypot(double(ex) - x, double(ey) - y);
            // An end exactly at reach counts, and of equally near ends the last one wins.
            if (d <= best) {
                best = d;
                snap = SnapPoint{SnapPoint::Kind::LineEnd, static_cast<int>(i) + 1, ex, ey};
            }
        }
    }
    if (snap) {
        const AxialLine &target = lines[static_cast<std::size_t>(snap->line - 1)];
        if (meetInBothTests({fixedX, fixedY, snap->x, snap->y}, target))
            return snap;
        // Rounding keeps the two apart at the very end: meet the line just
        // inside its end instead.
        const bool atStart = snap->x == target.x1 && snap->y == target.y1;
        const double ix = atStart ? target.x2 - target.x1 : target.x1 - target.x2;
        const double iy = atStart ? target.y2 - target.y1 : target.y1 - target.y2;
        const double inward = std::hypot(ix, iy);
        // One unit in from the end, but never past the middle: a target 4 long gives 0.25, one 1
        // long gives 0.5.
        const double share = inward > 0 ? std::min(0.5, 1.0 / inward) : 0;
        if (const auto end = meetingEnd(target, fixedX, fixedY, snap->x + ix * share, snap->y + iy * share)) {
            snap->x = end->first;
            snap->y = end->second;
            return snap;
        }
        // An end was in reach, so the search stops here without trying points along lines.
        return std::nullopt;
    }

    const std::optional<LinePick> nearest = pickLine(lines, x, y, reach, 0, skip);
    if (!nearest)
        return std::nullopt;
    const AxialLine &target = lines[static_cast<std::size_t>(nearest->line - 1)];
    const double dx = double(target.x2) - target.x1, dy = double(target.y2) - target.y1;
    const double length2 = dx * dx + dy * dy;
    // The foot of the perpendicular, held to the target: on (0, 0) to (10, 0), x = 13 gives 130 /
    // 100, cut to 1. A zero-length target uses its start.
    const double t = length2 > 0 ? std::clamp(((x - target.x1) * dx + (y - target.y1) * dy) / length2, 0.0, 1.0) : 0;
    const auto end = meetingEnd(target, fixedX, fixedY, target.x1 + t * dx, target.y1 + t * dy);
    if (!end)
        return std::nullopt;
    return SnapPoint{SnapPoint::Kind::OnLine, nearest->line, end->first, end->second};
}

} // namespace vesk
