/*
 * Rebuilds compressed rows so that every list starts and ends on a multiple of NeighbourGroup.
 */
#include "analysis/neighbour_groups.h"

namespace vesk {

NeighbourGroups groupNeighbours(std::uint32_t lineCount, std::span<const std::uint32_t> start,
                                std::span<const std::uint32_t> next)
{
    NeighbourGroups groups;
    groups.start.assign(std::size_t{lineCount} + 1, 0);
    groups.next.reserve(next.size() + std::size_t{lineCount} * (NeighbourGroup - 1));
    for (std::uint32_t v = 0; v < lineCount; ++v) {
        groups.start[v] = static_cast<std::uint32_t>(groups.next.size());
        groups.next.insert(groups.next.end(), next.begin() + start[v], next.begin() + start[v + 1]);
        // Padding numbers restart at lineCount for each list and differ within it: with 10 lines,
        // a list of 5 gains 10, 11 and 12. An empty list stays empty.
        for (std::uint32_t pad = lineCount; groups.next.size() % NeighbourGroup != 0; ++pad)
            groups.next.push_back(pad);
    }
    groups.start[lineCount] = static_cast<std::uint32_t>(groups.next.size());
    return groups;
}

} // namespace vesk
