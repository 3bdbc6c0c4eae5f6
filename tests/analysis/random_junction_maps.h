#pragma once

// Junction tables made up at random for the depth tests: the engine needs only
// the line count and each junction's two line numbers, so no geometry is involved.

#include "state/project_state.h"

#include <algorithm>
#include <random>
#include <vector>

namespace vesk::testmaps {

struct JunctionMap {
    int lineCount = 0;
    std::vector<Junction> junctions;
};

struct RandomMapShape {
    int lineCount = 0;
    int junctionCount = 0;
    int groups = 1; // lines fall into this many separate groups
    double staleShare = 0.0; // share of junctions naming a line above lineCount
    double busyShare = 0.0; // share of junctions on one of a few busy lines
};

// Each junction joins two lines of one group (the lower number first); a stale
// junction swaps one of them for a number beyond lineCount, as a line check
// that deleted lines leaves behind. Busy lines carry many junctions each.
inline JunctionMap randomJunctionMap(std::mt19937 &rng, const RandomMapShape &shape)
{
    JunctionMap map;
    map.lineCount = shape.lineCount;
    if (shape.lineCount <= 0)
        return map;
    const int groups = std::max(1, shape.groups);
    std::vector<std::vector<int>> members(static_cast<std::size_t>(groups));
    for (int line = 1; line <= shape.lineCount; ++line)
        members[std::uniform_int_distribution<int>(0, groups - 1)(rng)].push_back(line);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    for (int k = 0; k < shape.junctionCount; ++k) {
        const auto &group = members[std::uniform_int_distribution<int>(0, groups - 1)(rng)];
        if (group.empty())
            continue;
        const auto pick = [&] {
            const std::size_t busy = std::min<std::size_t>(3, group.size());
            const std::size_t range = chance(rng) < shape.busyShare ? busy : group.size();
            return group[std::uniform_int_distribution<std::size_t>(0, range - 1)(rng)];
        };
        int a = pick();
        int b = pick();
        if (chance(rng) < shape.staleShare)
            b = shape.lineCount + std::uniform_int_distribution<int>(1, 5)(rng);
        if (a > b)
            std::swap(a, b);
        map.junctions.push_back(Junction{a, b, 0.0f, 0.0f});
    }
    return map;
}

// A grid of `across` horizontal lines (1..across) and `down` vertical lines,
// every horizontal crossing every vertical, junctions in the order of the line pairs.
inline JunctionMap gridMap(int across, int down)
{
    JunctionMap map;
    map.lineCount = across + down;
    for (int h = 1; h <= across; ++h)
        for (int v = across + 1; v <= across + down; ++v)
            map.junctions.push_back(Junction{h, v, static_cast<float>(v * 1000), static_cast<float>(h * 1000)});
    return map;
}

} // namespace vesk::testmaps
