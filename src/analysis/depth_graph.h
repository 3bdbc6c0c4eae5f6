#pragma once

#include "state/project_state.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// What the depth engine searches, for either analysis. The search always runs on
// the lines, which step to lines through shared junctions; the items whose depths
// are wanted hang on the lines:
//  - axial: the items are the lines themselves, each line its own source;
//  - junctions: the items are the junctions, a junction's source is its (one or
//    two) lines, and a junction lies one step beyond the first of its lines that
//    a search reaches. This is the search of the line-junction graph (junction ->
//    its lines -> their junctions) with only the lines passing a search on, so a
//    line with many junctions costs memory and time linear in its junctions.
//
// Lines are renumbered so that lines close in the map are close in memory and the
// 64 sources of a batch lie on one short stretch of a wave of the search: in
// breadth-first order (one group of connected lines after another, each started
// from its lowest line; within one step count, lines near each other come
// together), or on maps of placeOrderFrom lines or more, when a sample of batches
// shows it costs less, along a Hilbert curve through the junctions' points
// (curve_order.h). Junctions follow their lines' order. A junction's line number outside
// 1..lineCount names no line (data left stale by a line check) and is ignored.
// The graph owns all its tables; building it cannot fail short of memory.
struct DepthGraph {
    std::uint32_t lineCount = 0;
    // Compressed rows in search numbering: the lines next to line v are
    // neighbours[neighbourStart[v] .. neighbourStart[v + 1]), sorted, no repeats.
    std::vector<std::uint32_t> neighbourStart, neighbours;

    // True for the axial analysis: items are lines and the tables below are empty.
    bool itemsAreLines = true;
    std::uint32_t itemCount = 0;
    // Junction analysis, search numbering: the junctions on line v, and the lines
    // of junction k (its source).
    std::vector<std::uint32_t> lineItemStart, lineItems;
    std::vector<std::uint32_t> itemLineStart, itemLines;

    // Search number -> the caller's 0-based item (line or junction).
    std::vector<std::uint32_t> originalItem;
    // By the caller's item: 1 when it lies on a junction (a line) or on a line (a
    // junction); the depth matrix's diagonal.
    std::vector<std::uint8_t> hasConnector;
};

// From this many lines on, the order along the map is tried.
constexpr std::uint32_t PlaceOrderFrom = 20000;

// Lines stepping to lines; the items are the lines.
DepthGraph axialDepthGraph(int lineCount, std::span<const Junction> junctions,
                           std::uint32_t placeOrderFrom = PlaceOrderFrom);

// The same lines; the items are the junctions.
DepthGraph junctionDepthGraph(int lineCount, std::span<const Junction> junctions,
                              std::uint32_t placeOrderFrom = PlaceOrderFrom);

} // namespace vesk
