#pragma once

#include "state/project_state.h"

#include <span>
#include <vector>

namespace vesk {

// The junctions left when every unlink takes out the junction nearest to it,
// at most reach away (in the lines' units); a junction taken by an unlink
// meets nothing else. The others keep their order and are numbered afresh by
// their place, as Street Intersections numbers them. The indices of unlinks
// that found no junction within reach go to unmatched when it is given.
// Cannot fail.
std::vector<Junction> withoutUnlinked(std::vector<Junction> junctions, std::span<const Unlink> unlinks, double reach,
                                      std::vector<int> *unmatched = nullptr);

// How far an unlink read from a file may lie from its crossing: a ten
// thousandth of the map's extent, so coordinates written with fewer digits
// than the map holds still find their crossing.
double unlinkReach(std::span<const PreciseLine> lines);

} // namespace vesk
