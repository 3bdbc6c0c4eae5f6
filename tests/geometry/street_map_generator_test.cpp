/*
 * Generates street maps from a line count and a seed and checks that they repeat exactly, keep to
 * whole non-negative coordinates and hang together as one town. For the last check findJunctions
 * turns the lines into a graph of neighbours, and stepsFrom walks it breadth first to measure how
 * much is connected and how many steps it is across.
 */
#include "geometry/junction_finder.h"
#include "mapgen/street_map_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <queue>
#include <vector>

namespace vesk {
namespace {

// Steps from one line to every other through shared junctions; -1 where
// there is no way.
std::vector<int> stepsFrom(const std::vector<std::vector<int>> &next, int from)
{
    // The -1 also marks a line as not yet queued, so each line enters the queue at most once, and
    // breadth-first order makes its first step count the smallest.
    std::vector<int> steps(next.size(), -1);
    std::queue<int> queue;
    steps[std::size_t(from)] = 0;
    queue.push(from);
    while (!queue.empty()) {
        const int line = queue.front();
        queue.pop();
        for (int other : next[std::size_t(line)]) {
            if (steps[std::size_t(other)] < 0) {
                steps[std::size_t(other)] = steps[std::size_t(line)] + 1;
                queue.push(other);
            }
        }
    }
    return steps;
}

TEST(StreetMapGenerator, SameSeedSameMap)
{
    const auto a = generateStreetMap(3000, 11);
    EXPECT_EQ(a, generateStreetMap(3000, 11));
    EXPECT_NE(a, generateStreetMap(3000, 12));
    for (std::size_t count : {0u, 1u, 2u, 17u, 3000u})
        EXPECT_EQ(generateStreetMap(count, 11).size(), count);
}

TEST(StreetMapGenerator, WholePositiveTwipsOfRealLength)
{
    for (const AxialLine &l : generateStreetMap(3000, 2)) {
        for (float v : {l.x1, l.y1, l.x2, l.y2}) {
            ASSERT_GE(v, 0.0f);
            ASSERT_EQ(v, std::round(v));
        }
        ASSERT_GT(std::hypot(l.x2 - l.x1, l.y2 - l.y1), 400.0f);
    }
}

TEST(StreetMapGenerator, LooksLikeATown)
{
    for (std::uint32_t seed : {1u, 2u}) {
        const auto lines = generateStreetMap(4000, seed);
        const auto junctions = findJunctions(lines);
        // For 4000 lines the bounds mean more than 6400 and fewer than 9600 junctions.
        const double perLine = double(junctions.size()) / double(lines.size());
        EXPECT_GT(perLine, 1.6) << "seed " << seed;
        EXPECT_LT(perLine, 2.4) << "seed " << seed;

        std::vector<std::vector<int>> next(lines.size());
        for (const Junction &j : junctions) {
            // Junctions number lines from 1 and next is indexed from 0. Each junction is entered
            // both ways because steps run in either direction.
            const int a = int(j.firstLine) - 1, b = int(j.secondLine) - 1;
            next[std::size_t(a)].push_back(b);
            next[std::size_t(b)].push_back(a);
        }
        // Start from a line of the large part, then sweep twice to a far line.
        const auto longest = std::max_element(next.begin(), next.end(),
                                              [](const auto &a, const auto &b) { return a.size() < b.size(); });
        std::vector<int> steps = stepsFrom(next, int(longest - next.begin()));
        const auto reached = std::count_if(steps.begin(), steps.end(), [](int s) { return s >= 0; });
        EXPECT_GT(double(reached), 0.95 * double(lines.size())) << "seed " << seed;
        int across = 0;
        for (int sweep = 0; sweep < 2; ++sweep) {
            // Unreached lines hold -1 and the start holds 0, so the maximum is a reached line. The
            // second sweep starts at the far end found by the first and can only give an equal or
            // larger distance.
            const int far = int(std::max_element(steps.begin(), steps.end()) - steps.begin());
            steps = stepsFrom(next, far);
            across = *std::max_element(steps.begin(), steps.end());
        }
        EXPECT_GE(across, 10) << "seed " << seed;
        EXPECT_LE(across, 99) << "seed " << seed;
    }
}

} // namespace
} // namespace vesk
