#pragma once

#include "state/project_state.h"

#include <optional>

namespace vesk {

// Where two axial lines meet: t is the position along the first line, s along
// the second (0 at the start, 1 at the end), and (x, y) the junction point.
struct SegmentCrossing {
    float t;
    float s;
    float x;
    float y;
};

// The program's own test: every quantity is computed in double from its float
// operands and rounded to float before the next step uses it. Parallel,
// collinear and zero-length lines never meet; both ends of t and s count.
// Where a quantity leaves the float range (ends far off the map), the pair is
// decided by the double test on the same coordinates instead, and its point
// kept as float; a point beyond the float range is no junction.
// Returns nothing when the lines do not meet; never fails otherwise.
std::optional<SegmentCrossing> crossFloat32(const AxialLine &i, const AxialLine &j);

// The same test with every quantity in double and the coordinates as read (the
// batch tool's --double); x and y are rounded to float only at the end. Each
// product difference (d and the numerators of t and s) is worked out to within
// about one rounding, so that rounding noise cannot pass for a crossing of two
// nearly collinear lines far apart.
// Two lines that share an end point and are not parallel always meet there,
// with t and s exactly 0 or 1, so that a rounding of 1/d cannot lose the link.
std::optional<SegmentCrossing> crossDouble(const PreciseLine &i, const PreciseLine &j);

} // namespace vesk
