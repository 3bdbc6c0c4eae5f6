/*
 * Removes lines from the project state and puts them back. Junctions name their lines by 1-based
 * position, so deleteLines and restoreLines build a table from old to new numbers and pass it to
 * renumberJunctions. Restoring needs the same numbers and the lines that deleteLines returned;
 * junctions dropped by the deletion do not come back. Changing the list also sets JunctionsFound
 * to 0.
 */
#include "line_check.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace vesk {

// keep is indexed from 0, and a line beyond its end is kept: with 5 lines and keep = {true,
// false}, only the second goes. When no line goes, the state is left untouched.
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

namespace vesk {

namespace {

// Gives each junction's lines the numbers newNumber holds for them (indexed by
// the old number; 0, or a number beyond it, for a line that is gone) and drops
// the junctions of lines that are gone; clears JunctionsFound.
void renumberJunctions(ProjectState &state, const std::vector<int> &newNumber)
{
    const auto renumbered = [&](int line) {
        return line >= 1 && static_cast<std::size_t>(line) < newNumber.size()
                   ? newNumber[static_cast<std::size_t>(line)]
                   : 0;
    };
    std::size_t k = 0;
    for (const Junction &j : state.Junctions) {
        const int first = renumbered(j.firstLine), second = renumbered(j.secondLine);
        // Compacts in place: k never passes the junction being read, so no unread one is
        // overwritten.
        if (first > 0 && second > 0)
            state.Junctions[k++] = Junction{first, second, j.x, j.y};
    }
    state.Junctions.resize(k);
    state.JunctionsFound = 0;
}

} // namespace

// The numbers must be ascending, without repeats and from 1, because a single cursor follows i and
// would stick at a number already passed. Deleting {2, 4} from 5 lines gives newNumber = {0, 1, 0,
// 2, 0, 3}.
std::vector<AxialLine> deleteLines(ProjectState &state, const std::vector<int> &numbers)
{
    std::vector<AxialLine> removed;
    removed.reserve(numbers.size());
    const int count = state.LineCount();
    // newNumber[i] for line i (1-based), 0 for a deleted one.
    std::vector<int> newNumber(static_cast<std::size_t>(count) + 1, 0);
    std::vector<AxialLine> kept;
    // The min keeps the unsigned subtraction from wrapping when there are more numbers than lines.
    kept.reserve(state.Lines.size() - std::min(numbers.size(), state.Lines.size()));
    std::size_t next = 0;
    for (int i = 1; i <= count; ++i) {
        if (next < numbers.size() && numbers[next] == i) {
            removed.push_back(state.Lines[static_cast<std::size_t>(i - 1)]);
            ++next;
        } else {
            kept.push_back(state.Lines[static_cast<std::size_t>(i - 1)]);
            newNumber[static_cast<std::size_t>(i)] = static_cast<int>(kept.size());
        }
    }
    state.Lines = std::move(kept);
    renumberJunctions(state, newNumber);
    return removed;
}

void restoreLines(ProjectState &state, const std::vector<int> &numbers, const std::vector<AxialLine> &lines)
{
    const std::size_t total = state.Lines.size() + lines.size();
    std::vector<AxialLine> merged;
    merged.reserve(total);
    // oldNumber -> number after the restore, for the lines that stayed.
    std::vector<int> restoredNumber(state.Lines.size() + 1, 0);
    std::size_t next = 0, stayed = 0;
    for (std::size_t i = 1; i <= total; ++i) {
        if (next < numbers.size() && static_cast<std::size_t>(numbers[next]) == i) {
            merged.push_back(lines[next++]);
        } else if (stayed < state.Lines.size()) {
            merged.push_back(state.Lines[stayed++]);
            // The line above has already advanced stayed, so here it equals the line's old 1-based
            // number.
            restoredNumber[stayed] = static_cast<int>(i);
        }
    }
    state.Lines = std::move(merged);
    renumberJunctions(state, restoredNumber);
}

} // namespace vesk
