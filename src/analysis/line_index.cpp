/*
 * Shifts 1-based numbers to 0-based: of 5 lines, 5 gives 4, 6 gives -1.
 */
#include "analysis/line_index.h"

namespace vesk {

int lineIndexOf(int lineNumber, int lineCount)
{
    return (lineNumber >= 1 && lineNumber <= lineCount) ? lineNumber - 1 : -1;
}

} // namespace vesk
