#pragma once

namespace vesk {

// The 0-based index of the line that a junction's line number names, or -1 when
// it names no line in 1..lineCount (a number left behind by a line check).
int lineIndexOf(int lineNumber, int lineCount);

} // namespace vesk
