#pragma once

#include "state/project_state.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesk {

// A street-like axial map of exactly lineCount lines in whole, positive twips:
// a jittered grid of street pieces one to a few blocks long with gaps and
// short dead-end lanes, some long main roads and diagonals. About two junctions
// per line on average, one large connected part and tens of steps across; the
// lines come in no spatial order. The same count and seed always give the same
// map. Cannot fail.
std::vector<AxialLine> generateStreetMap(std::size_t lineCount, std::uint32_t seed = 1);

// The shape of the town; the defaults are tuned so that a line meets about four
// others on average, as in surveyed towns.
struct StreetShape {
    double bend = 0.2; // chance that a street bends (starts a new line) at a node
    double gap = 0.3; // chance that a piece of street is missing
    double lane = 0.6; // chance that a piece has a dead-end lane off it
    double jitter = 0.15; // how far a node strays from the grid, in blocks (below 0.3)
};

// The same town of another shape.
std::vector<AxialLine> generateStreetMap(std::size_t lineCount, std::uint32_t seed, const StreetShape &shape);

} // namespace vesk
