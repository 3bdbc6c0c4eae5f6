#pragma once

#include "attribute_table.h"
#include "state/project_state.h"
#include "state/result.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vesk {

// The axial lines of one layer of a GIS or CAD file, with what each came from.
struct LayerLines {
    std::vector<PreciseLine> lines; // world coordinates, as read (Z dropped)
    std::vector<std::size_t> rowOfLine; // per line: the row of `attributes` it came from
    std::vector<long long> featureIds; // per row: the source feature's id (GDAL's FID)
    bool fromTable = false; // the exchange CSV: featureIds are its text lines, its Ref the id
    AttributeTable attributes; // the source's fields, one row per feature
    std::string crsWkt; // the layer's coordinate reference system; empty: none
    std::string layerName;
    std::vector<std::string> notes; // what was changed on the way: split, linearised, skipped
};

// The lines and what came with them, or "FILE: layer L, feature F: reason" (a
// table: "FILE:ROW: reason"; a file that does not open: "FILE: reason").
using LayerReadResult = Result<LayerLines>;

// Reads the lines of a layer through GDAL/OGR: the layer named `layerName`, or without a
// name the first layer whose geometry can hold lines.
//
// A LineString of two points is one line; one of more points gives one line per segment
// (repeated points skipped; a vertex in the middle of a straight run joins its two
// pieces, which would never meet as lines) and a MultiLineString one per segment of
// each part. Curves
// are linearised, Z and M dropped. In a DXF drawing only LINE and polyline entities are
// lines: text, points, circles, arcs, ellipses and the rest are skipped, counted in a
// note, in drawings of every release. Anything
// else that is not a line (a point, a polygon, a missing or empty geometry, a coordinate
// beyond the range of a 32-bit float) refuses the whole file with a message naming the
// file, the layer, the feature and the reason. A layer without a CRS is read with an
// empty crsWkt.
//
// The exchange CSV of space syntax tools (.csv comma-separated, .tsv and .txt
// tab-separated): a header naming x1, y1, x2 and y2 in any order and case, one line per
// row; every other column (Ref, measures) becomes an attribute with the type its values
// have. Its faults are reported as "FILE:LINE: reason".
//
// With StraightRuns::Kept every segment of a polyline stays a line of its own, as a
// network of road-centre lines takes them (its pieces meet at their shared ends).
enum class StraightRuns { Joined, Kept };
//
// An arc becomes straight pieces of at most curveStepDegrees of its turn each (0: GDAL's
// 4 degrees); a larger step gives fewer, longer lines.
//
// How far a reading may go, and who may stop it.
struct LayerReadLimits {
    // 20 million lines take about a gigabyte as read; a drawing whose block
    // references would draw more entities is refused before any is drawn.
    static constexpr std::size_t DefaultMaxLines = 20'000'000;
    std::size_t maxLines = DefaultMaxLines;
    // How the reader raises maxLines, added to the refusal ("--max-lines N raises it").
    std::string raise;
    // Called now and then with the features read and the layer's count (0 when
    // unknown); false stops the reading, which then fails with "stopped".
    std::function<bool(std::size_t read, std::size_t total)> goOn;
};

LayerReadResult readLayerLines(const std::string &path, const std::string &layerName = {},
                               StraightRuns runs = StraightRuns::Joined, double curveStepDegrees = 0,
                               const LayerReadLimits &limits = {});

// What a reading stopped by LayerReadLimits::goOn fails with.
inline constexpr const char *LayerReadStopped = "stopped";

// Whether a .txt map is the tab-separated exchange form (its first line holds a tab)
// rather than the program's own records.
bool isTabSeparatedLineTable(const std::string &path);

} // namespace vesk
