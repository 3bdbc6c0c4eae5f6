#include "segment_test.h"

#include <cmath>
#include <optional>

namespace vesk {

namespace {

// One step of the program's arithmetic: a quantity worked out in double, kept as float.
inline float toFloat(double v)
{
    return static_cast<float>(v);
}

// p*q - u*v to within about one rounding of its true value. Worked out plainly,
// the two products of nearly collinear lines cancel and leave only their
// rounding errors, which can pass for a crossing between lines far apart.
inline double crossProduct(double p, double q, double u, double v)
{
    const double w = u * v;
    const double e = std::fma(-u, v, w); // w - u*v exactly
    const double f = std::fma(p, q, -w);
    return f + e;
}

// Where the double test has two lines meet: t along the first, s along the
// second. sharedEnd marks lines that share that end point exactly.
struct DoubleMeeting {
    double t;
    double s;
    bool sharedEnd;
};

std::optional<DoubleMeeting> meetInDouble(const PreciseLine &i, const PreciseLine &j)
{
    const double ax = i.x2 - i.x1;
    const double ay = i.y2 - i.y1;
    const double bx = j.x2 - j.x1;
    const double by = j.y2 - j.y1;
    const double cx = j.x1 - i.x1;
    const double cy = j.y1 - i.y1;

    const double d = crossProduct(bx, ay, by, ax);
    if (d == 0.0)
        return std::nullopt;

    // Lines drawn in other tools often share an end point exactly; the
    // rounding of 1/d alone can put s at 1 + 2^-52 there and drop the link.
    // A d that overflowed is left to the plain test below.
    const bool finite = std::isfinite(d);
    const bool startOnStart = finite && i.x1 == j.x1 && i.y1 == j.y1;
    const bool startOnEnd = finite && i.x1 == j.x2 && i.y1 == j.y2;
    const bool endOnStart = finite && i.x2 == j.x1 && i.y2 == j.y1;
    const bool endOnEnd = finite && i.x2 == j.x2 && i.y2 == j.y2;
    if (startOnStart || startOnEnd)
        return DoubleMeeting{0.0, startOnStart ? 0.0 : 1.0, true};
    if (endOnStart || endOnEnd)
        return DoubleMeeting{1.0, endOnStart ? 0.0 : 1.0, true};

    const double r = 1.0 / d;
    const double t = crossProduct(bx, cy, by, cx) * r;
    const double s = crossProduct(ax, cy, ay, cx) * r;
    if (!(t >= 0.0 && t <= 1.0 && s >= 0.0 && s <= 1.0))
        return std::nullopt;
    return DoubleMeeting{t, s, false};
}

// A coordinate at position u along a line from `from` to `to`, the ends exact.
double coordinateAt(double u, double from, double to)
{
    if (u == 0.0)
        return from;
    if (u == 1.0)
        return to;
    return u * (to - from) + from;
}

// A coordinate of the meeting point, taken along whichever line spans less of
// it: its error grows with that span, so two lines a light year long that cross
// at (1500, 1500), one level and one upright, give that point exactly.
double meetingCoordinate(const DoubleMeeting &m, double i1, double i2, double j1, double j2)
{
    return std::fabs(i2 - i1) <= std::fabs(j2 - j1) ? coordinateAt(m.t, i1, i2) : coordinateAt(m.s, j1, j2);
}

// The float test's way out where one of its quantities leaves the float range
// (ends far off the map, or lines so short that 1/d overflows): the double
// test decides, which never overflows on float coordinates, and the point is
// kept as float. A point beyond the float range is no junction.
std::optional<SegmentCrossing> crossBeyondFloatRange(const AxialLine &i, const AxialLine &j)
{
    const PreciseLine wi{i.x1, i.y1, i.x2, i.y2};
    const PreciseLine wj{j.x1, j.y1, j.x2, j.y2};
    const auto m = meetInDouble(wi, wj);
    if (!m)
        return std::nullopt;
    const float x = toFloat(meetingCoordinate(*m, wi.x1, wi.x2, wj.x1, wj.x2));
    const float y = toFloat(meetingCoordinate(*m, wi.y1, wi.y2, wj.y1, wj.y2));
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return SegmentCrossing{toFloat(m->t), toFloat(m->s), x, y};
}

} // namespace

std::optional<SegmentCrossing> crossFloat32(const AxialLine &i, const AxialLine &j)
{
    const float ax = toFloat(double(i.x2) - double(i.x1));
    const float ay = toFloat(double(i.y2) - double(i.y1));
    const float bx = toFloat(double(j.x2) - double(j.x1));
    const float by = toFloat(double(j.y2) - double(j.y1));
    const float cx = toFloat(double(j.x1) - double(i.x1));
    const float cy = toFloat(double(j.y1) - double(i.y1));
    // Past the float range, an infinite d would make t and s zero and join
    // lines nowhere near each other at the first one's start.
    if (!(std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) && std::isfinite(by) && std::isfinite(cx)
          && std::isfinite(cy)))
        return crossBeyondFloatRange(i, j);

    const float d = toFloat(double(bx) * double(ay) - double(by) * double(ax));
    if (!std::isfinite(d))
        return crossBeyondFloatRange(i, j);
    if (d == 0.0f)
        return std::nullopt;

    // Each numerator is one quantity together with its factor r: rounding the
    // numerator to float first would let an end point that lies a hair beyond
    // the other line (s = 1 + 2^-23) count as touching it.
    const float r = toFloat(1.0 / double(d));
    const float t = toFloat((double(bx) * double(cy) - double(by) * double(cx)) * double(r));
    const float s = toFloat((double(ax) * double(cy) - double(ay) * double(cx)) * double(r));
    if (!(std::isfinite(r) && std::isfinite(t) && std::isfinite(s)))
        return crossBeyondFloatRange(i, j);
    if (!(t >= 0.0f && t <= 1.0f && s >= 0.0f && s <= 1.0f))
        return std::nullopt;

    const float x = toFloat(double(t) * double(ax) + double(i.x1));
    const float y = toFloat(double(t) * double(ay) + double(i.y1));
    if (!(std::isfinite(x) && std::isfinite(y)))
        return crossBeyondFloatRange(i, j);
    return SegmentCrossing{t, s, x, y};
}

std::optional<SegmentCrossing> crossDouble(const PreciseLine &i, const PreciseLine &j)
{
    const auto m = meetInDouble(i, j);
    if (!m)
        return std::nullopt;
    if (m->sharedEnd) {
        const bool atStart = m->t == 0.0;
        return SegmentCrossing{toFloat(m->t), toFloat(m->s), toFloat(atStart ? i.x1 : i.x2),
                               toFloat(atStart ? i.y1 : i.y2)};
    }
    return SegmentCrossing{toFloat(m->t), toFloat(m->s), toFloat(m->t * (i.x2 - i.x1) + i.x1),
                           toFloat(m->t * (i.y2 - i.y1) + i.y1)};
}

} // namespace vesk
