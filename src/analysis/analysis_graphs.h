#pragma once

#include "analysis/item_graph.h"
#include "state/project_state.h"

#include <span>

namespace vesk {

// The two graphs of the analyses, built from the junction table alone. A junction's
// line numbers outside 1..lineCount name no line (data left stale by a line
// check) and are ignored; a junction that names the same line twice lies on that
// one line. Neither call fails short of memory.

// Lines (items 0..lineCount-1) stepping to lines through shared junctions.
ItemGraph axialItemGraph(int lineCount, std::span<const Junction> junctions);

// Junctions (items 0..junctions.size()-1) stepping to junctions through shared
// lines; a line with many junctions becomes a hub.
ItemGraph junctionItemGraph(int lineCount, std::span<const Junction> junctions);

} // namespace vesk
