#include "line_check.h"

#include <cstddef>
#include <utility>
#include <vector>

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

void removeLastLine(ProjectState &state)
{
    if (state.Lines.empty())
        return;
    state.Lines.pop_back();
    const int lines = state.LineCount();
    std::erase_if(state.Junctions, [lines](const Junction &junction) {
        const int first = junction.firstLine;
        const int second = junction.secondLine;
        return first < 1 || first > lines || second < 1 || second > lines;
    });
    state.JunctionsFound = 0;
}

} // namespace vesk
