#pragma once

// The depth computation written out as repeated matrix products over the
// incidence matrix, step by step as the program defines it, with 64-bit sums.
// It is the reference the depth engine must equal, and far too slow for anything
// but small maps (n - 1 products of n x n matrices).

#include "state/project_state.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk::oracle {

using Matrix = std::vector<std::vector<std::int64_t>>;

// LineJunction(i, k) for lines 1..lineCount and junctions 1..J (0-based here):
// 1 at the two stored line numbers of each junction, where they name a line.
inline Matrix incidence(int lineCount, std::span<const Junction> junctions)
{
    Matrix lj(static_cast<std::size_t>(lineCount), std::vector<std::int64_t>(junctions.size(), 0));
    for (std::size_t k = 0; k < junctions.size(); ++k)
        for (const int line : {junctions[k].firstLine, junctions[k].secondLine}) {
            if (line >= 1 && line <= lineCount)
                lj[static_cast<std::size_t>(line - 1)][k] = 1;
        }
    return lj;
}

// Lines sharing a junction: the sum over junctions of LJ(i, k) x LJ(j, k), then 1 where above 0.
inline Matrix lineAdjacency(const Matrix &lj, std::size_t junctionCount)
{
    const std::size_t n = lj.size();
    Matrix a(n, std::vector<std::int64_t>(n, 0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            std::int64_t sum = 0;
            for (std::size_t k = 0; k < junctionCount; ++k)
                sum += lj[i][k] * lj[j][k];
            a[i][j] = sum > 0 ? 1 : 0;
        }
    return a;
}

// Junctions sharing a line: the sum over lines of LJ(k, i) x LJ(k, j), then 1 where above 0.
inline Matrix junctionAdjacency(const Matrix &lj, std::size_t junctionCount)
{
    Matrix a(junctionCount, std::vector<std::int64_t>(junctionCount, 0));
    for (std::size_t i = 0; i < junctionCount; ++i)
        for (std::size_t j = 0; j < junctionCount; ++j) {
            std::int64_t sum = 0;
            for (std::size_t k = 0; k < lj.size(); ++k)
                sum += lj[k][i] * lj[k][j];
            a[i][j] = sum > 0 ? 1 : 0;
        }
    return a;
}

// DepthMatrix starts as the adjacency; for s = 2..n, DepthWork = DepthMatrix x
// adjacency, and a zero entry whose product is 1 or more becomes s.
inline Matrix depthMatrix(const Matrix &adjacency)
{
    const std::size_t n = adjacency.size();
    Matrix depth = adjacency;
    Matrix work(n, std::vector<std::int64_t>(n, 0));
    for (std::size_t s = 2; s <= n; ++s) {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                std::int64_t sum = 0;
                for (std::size_t k = 0; k < n; ++k)
                    sum += depth[i][k] * adjacency[k][j];
                work[i][j] = sum;
            }
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                work[i][j] = (depth[i][j] == 0 && work[i][j] >= 1) ? static_cast<std::int64_t>(s) : depth[i][j];
        depth = work;
    }
    return depth;
}

// Each row's sum without its diagonal entry.
inline std::vector<std::int64_t> totals(const Matrix &depth)
{
    std::vector<std::int64_t> t(depth.size(), 0);
    for (std::size_t i = 0; i < depth.size(); ++i)
        for (std::size_t j = 0; j < depth.size(); ++j)
            if (j != i)
                t[i] += depth[i][j];
    return t;
}

inline Matrix axialDepths(int lineCount, std::span<const Junction> junctions)
{
    return depthMatrix(lineAdjacency(incidence(lineCount, junctions), junctions.size()));
}

inline Matrix junctionDepths(int lineCount, std::span<const Junction> junctions)
{
    return depthMatrix(junctionAdjacency(incidence(lineCount, junctions), junctions.size()));
}

} // namespace vesk::oracle
