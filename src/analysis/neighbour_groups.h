#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// The lines next to each line, each list padded to a whole number of groups with
// lines that no search reaches (numbers lineCount to lineCount + NeighbourGroup - 2).
// A search goes through a list a group at a time without a branch on each line,
// so its loop over the list ends after the same count of rounds for most lines;
// one line at a time, the end of every list would be guessed wrong, as their
// lengths vary from line to line. A search keeps its records for lineCount +
// NeighbourGroup lines and marks the padding lines as never new.
inline constexpr std::uint32_t NeighbourGroup = 4;

struct NeighbourGroups {
    std::vector<std::uint32_t> start, next;
};

// From compressed rows: the lines next to v are next[start[v] .. start[v + 1]).
NeighbourGroups groupNeighbours(std::uint32_t lineCount, std::span<const std::uint32_t> start,
                                std::span<const std::uint32_t> next);

} // namespace vesk
