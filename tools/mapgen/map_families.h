#pragma once

#include "state/project_state.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vesk {

// The kinds of generated maps the benchmarks and vesk-mapgen make:
//  - Town: the street generator's default town;
//  - Grid: a regular town, streets running straight through most nodes, few gaps
//    and lanes: long lines, few steps across;
//  - Organic: a crooked town, streets bending at most nodes, many gaps and lanes:
//    short lines, many steps across;
//  - Strewn: lines placed at random over a square, nine in ten within a few
//    degrees of one of the two axes, lengths spread over two orders of magnitude,
//    the square sized for about three junctions per line.
enum class MapFamily { Town, Grid, Organic, Strewn };

// The family of a name as vesk-mapgen takes it ("town", "grid", "organic",
// "random"); nothing for any other name.
std::optional<MapFamily> mapFamilyNamed(std::string_view name);

// A map of the family with exactly lineCount lines in whole, positive twips, in no
// spatial order. The same family, count and seed always give the same map.
// Cannot fail.
std::vector<AxialLine> generateMap(MapFamily family, std::size_t lineCount, std::uint32_t seed = 1);

} // namespace vesk
