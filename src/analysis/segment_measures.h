#pragma once

#include "analysis/depth_progress.h"
#include "analysis/measure_table.h"
#include "geometry/segment_map.h"

#include <optional>
#include <string>
#include <vector>

namespace vesk {

// How far a segment analysis looks from each segment: in steps (segments passed), in
// metres (map units) walked from the middle of the segment to the middle of another,
// or in turns (quarter turns of 90 degrees).
enum class SegmentRadiusKind { Steps, Metric, Angular };

inline constexpr double SegmentRadiusN = -1; // the whole map

struct SegmentMeasureOptions {
    int tulipBins = 1024; // 4..1024: a full turn is cut into this many angle classes
    std::vector<double> radii{SegmentRadiusN}; // whole numbers; SegmentRadiusN for n
    SegmentRadiusKind radiusKind = SegmentRadiusKind::Metric;
    bool choice = false;
    std::vector<double> weights; // per segment, finite; empty: no weighted measures
    std::string weightName; // the weights' attribute, named in their columns
    unsigned threads = 0; // 0: one per core it may run on
};

// Angular segment analysis by classes of turn ("tulip" analysis). From each segment a
// search walks the map, turning costs the angle turned (a quarter turn is 1) rounded down
// to the bins' classes; within one class, the nearer in metres goes first. A segment's
// depth is that of its nearer end. Per radius (named as the field's tools name them,
// "T1024 Integration R400 metric") the measures of each segment are:
//   Node Count   NC, the segments reached, itself included;
//   Total Depth  TD, the sum of their angular depths (-1 when NC <= 1);
//   Mean Depth   TD / (NC - 1) (-1 when NC <= 1);
//   Integration  NC^2 / TD (-1 when TD is 0);
//   NAIN         NC^1.2 / (TD + 2) (-1 when NC <= 1);
//   Choice       the number of shortest routes, from every segment to every other
//                within the radius, that pass it (one route per pair, the first
//                found, in each direction);
//   NACH         log(Choice + 1) / log(TD + 3) (-1 when NC <= 1);
// and, with weights W: Total W (the weights reached), Total Depth [W Wgt] (depths times
// the weight reached), Integration [W Wgt] (Total W^2 / Total Depth [W Wgt]) and
// Choice [W Wgt] (routes weighted by the weights of both ends, half to each end).
// Beside them the map's own columns: Connectivity (segments met), Angular Connectivity
// (the sum of the turns to them) and Segment Length. Values are rounded to 32-bit floats
// as the field's tools store them. A radius list runs in one search per segment.
// Returns an empty table when the progress report stops the run.
MeasureTable segmentMeasures(const SegmentMap &map, const SegmentMeasureOptions &options,
                             const DepthProgress &progress = {});

// Puts first in the table the number (from 1) of the line each segment came from.
void addSourceLineColumn(MeasureTable &table, const SegmentMap &map, const std::string &name);

// A radius list as typed: "n,400,1200", n and numbers of zero or more, at most 30;
// nothing when it does not read.
std::optional<std::vector<double>> parseSegmentRadii(const std::string &text);

// The name a radius gives its columns: "" for n, " R400 metric", " R3 step", " R0.50".
std::string segmentRadiusText(SegmentRadiusKind kind, double radius);

} // namespace vesk
