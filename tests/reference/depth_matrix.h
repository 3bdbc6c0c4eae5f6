#pragma once

#include "analysis/depth_engine.h"
#include "state/project_state.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// The whole depth matrix from the engine's own search, n x n row by row (entry
// i * n + j: depth of item j seen from item i; the diagonal 1 for an item on some
// connector), for checking the engine against the matrix products on small maps:
// it takes n * n entries of memory.
std::vector<std::int32_t> axialDepthMatrix(int lineCount, std::span<const Junction> junctions,
                                           const DepthEngineOptions &options = {});
std::vector<std::int32_t> junctionDepthMatrix(int lineCount, std::span<const Junction> junctions,
                                              const DepthEngineOptions &options = {});

} // namespace vesk
