#include "analysis/depth_engine.h"
#include "geometry/junction_finder.h"
#include "mapgen/map_families.h"
#include "plain_depth_engine.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Street-like maps with their junctions found as the program finds them: long
// chains, crossings of many lines on main roads, and a few stray pieces; and lines
// strewn at random, of very mixed lengths. Each is searched in the breadth-first
// order and, with the order along the map tried from the first line on, in
// whichever order the sampled batches choose.
TEST(DepthEngineOnAStreetMap, TotalsEqualThePlainSearch)
{
    for (const MapFamily family : {MapFamily::Town, MapFamily::Strewn}) {
        const std::vector<AxialLine> lines = generateMap(family, 2000, 11);
        const std::vector<Junction> junctions = findJunctions(lines);
        const int n = static_cast<int>(lines.size());
        ASSERT_GT(junctions.size(), lines.size()) << "a map with crossings to search";
        const PlainDepthEngine plain(n, junctions);
        const std::vector<std::int64_t> axial = plain.axialTotals();
        const std::vector<std::int64_t> junction = plain.junctionTotals();
        for (const DepthEngineOptions options :
             {DepthEngineOptions{1, 64}, DepthEngineOptions{2, 64}, DepthEngineOptions{2, 64, 0}}) {
            EXPECT_EQ(axialTotalDepths(options, n, junctions), axial) << static_cast<int>(family);
            EXPECT_EQ(junctionTotalDepths(options, n, junctions), junction) << static_cast<int>(family);
        }
    }
}

} // namespace
} // namespace vesk
