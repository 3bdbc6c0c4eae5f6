#pragma once

#include "state/project_state.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// The lines 0..lineCount-1 in the order a Hilbert curve over the map passes the
// centres of their junctions (the mean of the junctions' points on each line;
// lines without a junction last, in their own order; ties keep the lines' order).
// Lines near each other on the map come near each other in the order, so a run of
// 64 of them is one compact patch whose search waves overlap, and a line's
// neighbours mostly lie close to it in memory. Line numbers outside 1..lineCount
// are ignored. Returns an empty order when the junctions' points do not spread
// (all in one place, or none): the points then say nothing about where lines lie.
std::vector<std::uint32_t> curveOrder(std::uint32_t lineCount, std::span<const Junction> junctions);

} // namespace vesk
