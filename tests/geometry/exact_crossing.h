#pragma once

// Exact crossing decisions for tests: lines whose coordinates are whole
// millionths (six decimals, as maps from other tools give them), decided with
// 128-bit integers so that no rounding enters.

#include <cstdint>

namespace vesk::test {

struct MicroLine {
    std::int64_t x1, y1, x2, y2; // millionths of a unit, |v| < 2^40
};

// The segment test decided exactly: parallel and collinear lines never meet,
// both ends of t and s count.
inline bool meetExactly(const MicroLine &i, const MicroLine &j)
{
    __extension__ typedef __int128 Wide;
    const Wide ax = i.x2 - i.x1, ay = i.y2 - i.y1;
    const Wide bx = j.x2 - j.x1, by = j.y2 - j.y1;
    const Wide cx = j.x1 - i.x1, cy = j.y1 - i.y1;
    Wide d = bx * ay - by * ax;
    if (d == 0)
        return false;
    Wide t = bx * cy - by * cx; // t = this / d
    Wide s = ax * cy - ay * cx; // s = this / d
    if (d < 0) {
        d = -d;
        t = -t;
        s = -s;
    }
    return 0 <= t && t <= d && 0 <= s && s <= d;
}

} // namespace vesk::test
