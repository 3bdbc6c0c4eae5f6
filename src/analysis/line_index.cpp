#include "analysis/line_index.h"

#include "state/project_state.h"

#include <cmath>

namespace vesk {

int lineIndexOf(float storedNumber, int lineCount)
{
    // Range first, so that the conversion to int only ever sees a small number.
    if (!std::isfinite(storedNumber) || storedNumber < 0.0f
        || storedNumber > static_cast<float>(lineCount) + 1.0f)
        return -1;
    const int number = lineNumberOf(storedNumber);
    return (number >= 1 && number <= lineCount) ? number - 1 : -1;
}

} // namespace vesk
