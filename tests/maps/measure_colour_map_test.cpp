#include "maps/measure_colour_map.h"

#include "maps/syntax_palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vesk {
namespace {

TEST(MeasureColourMapTest, ScalesTheDefinedValuesOntoTheColourRule)
{
    // Least 2, greatest 10; the undefined -1 is no part of the range.
    const std::vector<double> column = {2, 10, -1, 6, 4};
    const MeasureColourMap map = measureColourMap("Connectivity", column);
    EXPECT_EQ(map.values, (std::vector<float>{0.0f, 1.0f, 0.0f, 0.5f, 0.25f}));
    EXPECT_EQ(map.legend.measure, "Connectivity");
    ASSERT_EQ(map.legend.entries.size(), 13u);

    // Red from the band's edge in the measure's units up; blue below; the
    // undefined value counted with blue beside the least.
    EXPECT_EQ(legendRangeText(map.legend.entries.front()), "9.667 and above");
    EXPECT_EQ(legendRangeText(map.legend.entries.back()), "below 2.333");
    EXPECT_EQ(map.legend.entries.front().count, 1u);
    EXPECT_EQ(map.legend.entries.back().count, 2u);
    EXPECT_EQ(map.legend.entries[6].count, 1u) << "6 is the middle: yellowish green";
    EXPECT_EQ(map.legend.entries[9].count, 1u) << "4 is a quarter of the way up";
    // Every defined value lies in the band whose colour it takes.
    for (std::size_t i = 0; i < column.size(); ++i) {
        if (column[i] == -1)
            continue;
        const LegendEntry &e = map.legend.entries[static_cast<std::size_t>(paletteIndex(map.values[i]) - 1)];
        EXPECT_TRUE(e.low <= column[i] && column[i] <= e.high) << column[i];
    }
}

TEST(MeasureColourMapTest, AMeasureWithoutSpreadDrawsEverythingInTheLowestBand)
{
    for (const std::vector<double> &column : {std::vector<double>{3, 3, 3}, std::vector<double>{-1, -1}}) {
        const MeasureColourMap map = measureColourMap("m", column);
        ASSERT_EQ(map.values.size(), column.size());
        for (const float v : map.values)
            EXPECT_EQ(paletteIndex(v), 13);
        EXPECT_EQ(map.legend.entries.back().count, column.size());
    }
}

} // namespace
} // namespace vesk
