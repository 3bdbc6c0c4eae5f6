#pragma once

#include "state/project_state.h"

#include <vector>

namespace vesk {

// The line check's deletion: keeps line i when keep[i - 1] is true (a line
// without a verdict is kept), in order, renumbered 1..k. Clears JunctionsFound
// when anything was deleted, because the junctions name the old numbers; the
// junctions themselves stay as they are (the exports write the state as it
// stands). Cannot fail.
void deleteRejectedLines(ProjectState &state, const std::vector<bool> &keep);

} // namespace vesk
