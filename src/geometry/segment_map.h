#pragma once

#include "state/project_state.h"

#include <cstddef>
#include <span>
#include <vector>

namespace vesk {

// Where a segment leads: the segment reached, the end it is entered by, and the turn
// between them in quarter turns (0 straight on, 1 a right angle, 2 straight back),
// rounded to a 32-bit float as the field's tools store it.
struct SegmentLink {
    int to = 0;
    bool entersAtStart = true; // walks on along `to` from its start to its end
    float turn = 0;
};

// A segment map: straight pieces of street, each with the pieces met at its two ends.
// A segment runs from its start (x1, y1) to its end (x2, y2); `atEnd` are the links
// left from its end, `atStart` those left from its start, each sorted by the segment
// reached (one link per segment reached).
struct SegmentMap {
    std::vector<PreciseLine> segments;
    std::vector<int> sourceLine; // per segment: the 0-based line (or feature piece) it came from
    std::vector<std::vector<SegmentLink>> atEnd, atStart;

    std::size_t size() const { return segments.size(); }
};

// An axial map broken at its junctions: each line is cut where it meets another, in
// order from its start; lines that meet at one point are joined there, piece to
// piece, with the turn between them; the pieces of one line are joined straight on.
// Each piece runs from its end with the lower x (the lower y on a vertical piece).
// A piece beyond a line's last junction (a stub) shorter than stubShare of the line's
// extent along its main axis is dropped (0 keeps all but slivers of a millionth); a line
// that meets nothing gives no segment. The junctions are pairs of the 1-based line
// numbers, as found (and as left by unlinks).
SegmentMap segmentsOfAxialMap(std::span<const PreciseLine> lines, std::span<const Junction> junctions,
                              double stubShare = 0);

// Road-centre lines as they are: every line is a segment, joined to each other segment
// whose end lies within `snap` of one of its own (at least a millionth of a millionth
// of the map's extent). The line's own direction (first point to second) tells its
// ends apart here. Lines shorter than a hundred thousandth of the mean length and
// copies of an earlier line (both ends within that length) are left out first;
// `sourceLine` gives the line each segment is.
SegmentMap segmentsOfRoadCentreLines(std::span<const PreciseLine> lines, double snap = 0);

} // namespace vesk
