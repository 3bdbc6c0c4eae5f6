#include "segment_test.h"

#include <cmath>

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

} // namespace

std::optional<SegmentCrossing> crossFloat32(const AxialLine &i, const AxialLine &j)
{
    const float ax = toFloat(double(i.x2) - double(i.x1));
    const float ay = toFloat(double(i.y2) - double(i.y1));
    const float bx = toFloat(double(j.x2) - double(j.x1));
    const float by = toFloat(double(j.y2) - double(j.y1));
    const float cx = toFloat(double(j.x1) - double(i.x1));
    const float cy = toFloat(double(j.y1) - double(i.y1));

    const float d = toFloat(double(bx) * double(ay) - double(by) * double(ax));
    if (d == 0.0f)
        return std::nullopt;

    // Each numerator is one quantity together with its factor r: rounding the
    // numerator to float first would let an end point that lies a hair beyond
    // the other line (s = 1 + 2^-23) count as touching it.
    const float r = toFloat(1.0 / double(d));
    const float t = toFloat((double(bx) * double(cy) - double(by) * double(cx)) * double(r));
    const float s = toFloat((double(ax) * double(cy) - double(ay) * double(cx)) * double(r));
    if (!(t >= 0.0f && t <= 1.0f && s >= 0.0f && s <= 1.0f))
        return std::nullopt;

    const float x = toFloat(double(t) * double(ax) + double(i.x1));
    const float y = toFloat(double(t) * double(ay) + double(i.y1));
    return SegmentCrossing{t, s, x, y};
}

std::optional<SegmentCrossing> crossDouble(const PreciseLine &i, const PreciseLine &j)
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
        return SegmentCrossing{0.0f, startOnStart ? 0.0f : 1.0f, toFloat(i.x1), toFloat(i.y1)};
    if (endOnStart || endOnEnd)
        return SegmentCrossing{1.0f, endOnStart ? 0.0f : 1.0f, toFloat(i.x2), toFloat(i.y2)};

    const double r = 1.0 / d;
    const double t = crossProduct(bx, cy, by, cx) * r;
    const double s = crossProduct(ax, cy, ay, cx) * r;
    if (!(t >= 0.0 && t <= 1.0 && s >= 0.0 && s <= 1.0))
        return std::nullopt;

    return SegmentCrossing{toFloat(t), toFloat(s), toFloat(t * ax + i.x1), toFloat(t * ay + i.y1)};
}

} // namespace vesk
