#include "line_check.h"

#include <cstddef>
#include <utility>

namespace vesk {

void deleteRejectedLines(ProjectState &state, const std::vector<bool> &keep)
{
    std::vector<AxialLine> kept;
    kept.reserve(state.Lines.size());
    for (std::size_t i = 0; i < state.Lines.size(); ++i) {
        if (i >= keep.size() || keep[i])
            kept.push_back(state.Lines[i]);
    }
    if (kept.size() == state.Lines.size())
        return;
    state.Lines = std::move(kept);
    state.JunctionsFound = 0;
}

} // namespace vesk
