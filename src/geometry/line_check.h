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

// Undo of the newest line: it goes, and with it every junction that names it
// or any other line beyond the new count, so no record names a line that is
// not drawn. The junctions left keep their order, which for a table found on
// these lines is the order a new search would give. Clears JunctionsFound (the
// marks of the junctions are gone from the map). Nothing happens without a
// line. Cannot fail.
void removeLastLine(ProjectState &state);

} // namespace vesk

namespace vesk {

// Deletes lines by number (1-based, ascending, each within the drawing) and
// returns them in that order. The lines after them close up; the junctions
// that name a deleted line go, and the others take their lines' new numbers in
// the same order, so the table is what a new search would give on these lines
// when it was so before. Clears JunctionsFound. Cannot fail.
std::vector<AxialLine> deleteLines(ProjectState &state, const std::vector<int> &numbers);

// The reverse of deleteLines: puts lines back under the numbers they had
// (ascending, as deleteLines took them) and gives the junctions' lines their
// numbers back. The junctions of the restored lines are found again by the next
// search: JunctionsFound is cleared. Cannot fail.
void restoreLines(ProjectState &state, const std::vector<int> &numbers, const std::vector<AxialLine> &lines);

} // namespace vesk
