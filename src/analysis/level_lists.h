#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// The searches that go one level at a time (one-path choice, choice with ties
// shared) search from a level's lines a few at a time: the lists of neighbours
// of those lines are copied out one after another, each neighbour with the place
// in the order reached of the line it is reached from, and then tried in one
// loop whose length is known. Going through each list in turn, the end of nearly
// every list would be guessed wrong, as their lengths vary from line to line.

// A line reached, with the place in the order reached of the line it was reached
// from in the high half: one record, so that each neighbour tried costs one write.
using Reached = std::uint64_t;

inline std::uint32_t lineAt(Reached r)
{
    return static_cast<std::uint32_t>(r);
}

inline std::size_t parentPlaceOf(Reached r)
{
    return static_cast<std::size_t>(r >> 32);
}

// How many of a level's lines are searched from at once.
inline constexpr std::size_t TakesAtOnce = 32;

// Lists are copied by whole blocks of at most this many, the next list's copy
// writing over the overhang.
inline constexpr std::uint32_t LongestBlock = 16;

// Compressed rows: the lines next to v are next[start[v] .. start[v + 1]), with
// LongestBlock spare entries after the last list.
struct NeighbourRows {
    std::vector<std::uint32_t> start, next;
    std::uint32_t longest = 0; // the longest list
};

NeighbourRows neighbourRows(std::uint32_t lineCount, std::span<const std::uint32_t> start,
                            std::span<const std::uint32_t> next);

// The size of each line's connected part, itself included: a search from it is
// over once that many lines are reached.
std::vector<std::uint64_t> partSizes(const NeighbourRows &rows);

// Whether the processor has the 256-bit integer instructions of the wide copies.
bool wideInstructionsThere();

class LevelLists
{
public:
    // wide: with the 256-bit instructions (where wideInstructionsThere()).
    LevelLists(const NeighbourRows &rows, bool wide);

    // Room for what copy writes.
    std::size_t room() const;

    // Copies the neighbours of the lines at places levelBegin + places[0 .. takes)
    // of the order reached, one list after another, each with the place of its
    // line; returns how many.
    std::size_t copy(const Reached *order, std::size_t levelBegin, const std::uint32_t *places, std::size_t takes,
                     Reached *tried) const
    {
        return m_copy(m_rows, order, levelBegin, places, takes, tried);
    }

    using Copy = std::size_t (*)(const NeighbourRows &rows, const Reached *order, std::size_t levelBegin,
                                 const std::uint32_t *places, std::size_t takes, Reached *tried);

private:
    const NeighbourRows &m_rows;
    Copy m_copy;
};

} // namespace vesk
