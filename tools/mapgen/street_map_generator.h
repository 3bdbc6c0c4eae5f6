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

} // namespace vesk
