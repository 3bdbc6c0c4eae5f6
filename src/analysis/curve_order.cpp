/*
 * Gives each line one point, the mean of its junctions' finite positions, and sorts the lines by
 * when a Hilbert curve passes it. One pass over the junctions gathers the sums, the counts and the
 * bounding box. The box then scales each mean to a grid cell, whose distance along the curve is
 * the sort key.
 */
#include "analysis/curve_order.h"

#include "analysis/line_index.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace vesk {

namespace {

constexpr std::uint32_t Side = 1u << 16; // cells of the curve's square per side

// The distance along the Hilbert curve of the cell (x, y), both below Side.
std::uint64_t hilbertDistance(std::uint32_t x, std::uint32_t y)
{
    std::uint64_t distance = 0;
    for (std::uint32_t s = Side / 2; s > 0; s /= 2) {
        const std::uint32_t rx = (x & s) != 0 ? 1 : 0, ry = (y & s) != 0 ? 1 : 0;
        // The quadrants (rx, ry) = (0,0), (0,1), (1,1), (1,0) get ranks 0, 1, 2, 3, and each
        // skipped quadrant adds its s * s cells.
        distance += std::uint64_t{s} * s * ((3 * rx) ^ ry);
        // Brings the quadrant into the curve's base orientation for the next smaller s; flipped
        // bits at s and above are not read again.
        if (ry == 0) {
            if (rx == 1) {
                x = Side - 1 - x;
                y = Side - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return distance;
}

} // namespace

std::vector<std::uint32_t> curveOrder(std::uint32_t lineCount, std::span<const Junction> junctions)
{
    std::vector<double> sumX(lineCount, 0.0), sumY(lineCount, 0.0);
    std::vector<std::uint32_t> count(lineCount, 0);
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Junction &j : junctions) {
        if (!std::isfinite(j.x) || !std::isfinite(j.y))
            continue;
        for (const int number : {j.firstLine, j.secondLine}) {
            const int line = lineIndexOf(number, static_cast<int>(lineCount));
            if (line < 0)
                continue;
            sumX[static_cast<std::size_t>(line)] += j.x;
            sumY[static_cast<std::size_t>(line)] += j.y;
            ++count[static_cast<std::size_t>(line)];
        }
        minX = std::min<double>(minX, j.x);
        maxX = std::max<double>(maxX, j.x);
        minY = std::min<double>(minY, j.y);
        maxY = std::max<double>(maxY, j.y);
    }
    const double span = std::max(maxX - minX, maxY - minY);
    // With no finite point the extents are -infinity, so this also covers an empty map.
    if (!(span > 0.0) || !std::isfinite(span))
        return {};

    const double scale = (Side - 1) / span;
    const auto cell = [&](double value, double low) {
        return static_cast<std::uint32_t>(std::clamp((value - low) * scale, 0.0, double(Side - 1)));
    };
    // Distances stay below 2^32, so lines without a counted point sort last.
    std::vector<std::uint64_t> key(lineCount, UINT64_MAX);
    for (std::uint32_t v = 0; v < lineCount; ++v)
        if (count[v] > 0)
            key[v] = hilbertDistance(cell(sumX[v] / count[v], minX), cell(sumY[v] / count[v], minY));
    std::vector<std::uint32_t> order(lineCount);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return key[a] < key[b]; });
    return order;
}

} // namespace vesk
