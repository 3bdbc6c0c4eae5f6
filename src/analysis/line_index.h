#pragma once

namespace vesk {

// The 0-based index of the line that a junction's stored line number names, or -1
// when it names no line in 1..lineCount (a number left behind by a line check, or
// one that is not a finite number at all). Whole numbers convert exactly; others
// round to nearest, ties to even, as every reader of the junction table does.
int lineIndexOf(float storedNumber, int lineCount);

} // namespace vesk
