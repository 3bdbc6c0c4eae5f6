#include "analysis/depth_engine.h"
#include "plain_depth_engine.h"
#include "geometry/junction_finder.h"
#include "mapgen/street_map_generator.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// A street-like map with its junctions found as the program finds them: long
// chains, crossings of many lines on main roads, and a few stray pieces.
TEST(DepthEngineOnAStreetMap, TotalsEqualThePlainSearch)
{
    const std::vector<AxialLine> lines = generateStreetMap(2000, 11);
    const std::vector<Junction> junctions = findJunctions(lines);
    const int n = static_cast<int>(lines.size());
    ASSERT_GT(junctions.size(), lines.size()) << "a map with crossings to search";
    const PlainDepthEngine plain(n, junctions);
    const std::vector<std::int64_t> axial = plain.axialTotals();
    const std::vector<std::int64_t> junction = plain.junctionTotals();
    for (const DepthEngineOptions options : {DepthEngineOptions{1, 64}, DepthEngineOptions{2, 64}}) {
        EXPECT_EQ(axialTotalDepths(options, n, junctions), axial);
        EXPECT_EQ(junctionTotalDepths(options, n, junctions), junction);
    }
}

} // namespace
} // namespace vesk
