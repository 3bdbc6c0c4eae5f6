#pragma once

#include "analysis/depth_engine.h"
#include "state/project_state.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// Choice as depthmapX counts it on an axial map: for every ordered pair of lines,
// one unit goes to each line on one shortest path between them, the path picked
// at random. Its search from line i takes the lines of each level in a random
// order; a line is reached from the first line of the level before that meets it
// (neighbours in rising line number), and the pair counts on that line's way back.
// The random numbers are depthmapX's own sequence (a 64-bit linear congruential
// generator from its fixed seed, one number per line taken), drawn through the
// sources in line order, so on a map numbered as depthmapX numbers it the counts
// are depthmapX's to the unit. The counts depend on the numbering, unlike choice
// with ties shared.
//
// Each source's place in the sequence follows from the sizes of the connected
// parts before it, so the sources are still shared among the cores; the counts
// are whole numbers, summed exactly. Returns count[item * radii.size() + slot]
// (items 0-based, slot as radii; radius 0 is radius n, and a pair counts at radius R
// when its lines are at most R steps apart). Line numbers outside 1..lineCount are
// ignored; nothing fails short of memory. A run that the progress report stops gives
// no counts (an empty vector).
//
// A level's places are taken as depthmapX takes them from its list, the rank-th
// of those left. Levels of up to shortLevel lines (at most 4,096) keep the places
// left as bits with running counts per 64-place word, all takes of the level
// worked out before its lines are searched from; longer ones keep a counting
// tree of the bits. Both give the same counts, as do the search's 256-bit
// instructions, used where the processor has them, and the baseline ones
// (wideInstructions false).
std::vector<std::int64_t> onePathChoice(int lineCount, std::span<const Junction> junctions, std::span<const int> radii,
                                        const DepthEngineOptions &options = {}, const DepthProgress &progress = {},
                                        std::size_t shortLevel = 4096, bool wideInstructions = true);

} // namespace vesk
