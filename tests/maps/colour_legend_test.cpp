/*
 * Checks that the thirteen bands of a colour legend agree with the rule that colours single
 * values. Entries run from the highest values to the lowest, and palette indices count from 1 in
 * the same order, so entry i belongs to index i + 1. The limits are tested against their
 * neighbouring floats, the counts against a tally made value by value.
 */
#include "maps/colour_legend.h"

#include "maps/syntax_palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace vesk {
namespace {

TEST(ColourLegendTest, BandsFollowTheColourRuleToTheLastFloat)
{
    const ColourLegend legend = colourLegend("Integration", {});
    ASSERT_EQ(legend.entries.size(), 13u);
    EXPECT_EQ(legend.measure, "Integration");
    for (std::size_t i = 0; i < 13; ++i) {
        const LegendEntry &e = legend.entries[i];
        const int index = static_cast<int>(i) + 1;
        EXPECT_EQ(e.colour, syntaxPalette()[i]);
        // Each end of a band takes its colour; the float beyond takes the next.
        if (std::isfinite(e.low)) {
            EXPECT_EQ(paletteIndex(e.low), index) << i;
            EXPECT_EQ(paletteIndex(std::nextafter(e.low, -INFINITY)), index + 1) << i;
        }
        // The top band has no finite high end and the bottom band no finite low end, so these
        // guards skip the step past infinity.
        if (std::isfinite(e.high)) {
            EXPECT_EQ(paletteIndex(e.high), index) << i;
            EXPECT_EQ(paletteIndex(std::nextafter(e.high, INFINITY)), index - 1) << i;
        }
    }
    EXPECT_EQ(legend.entries.front().high, INFINITY);
    EXPECT_EQ(legend.entries.back().low, -INFINITY);

    // Boundaries that are floats exactly fall to the even step: 1/8 (2.5 -> 2)
    // ends the band below it, 3/8 (5.5 -> 6) begins the band above it.
    EXPECT_EQ(legend.entries[11].high, 0.125f);
    // Step 2 is palette index 12, hence entry 11; step 6 is index 8, hence entry 7.
    EXPECT_EQ(legend.entries[7].low, 0.375f);
}

TEST(ColourLegendTest, CountsAgreeWithTheColourOfEveryValue)
{
    std::mt19937 random(7);
    // Reaches past 0 and 1 so that the open outer bands are tried too.
    std::uniform_real_distribution<float> spread(-0.2f, 1.2f);
    std::vector<float> values = {0.0f, 1.0f, 0.125f, 0.375f, 0.5f, std::numeric_limits<float>::quiet_NaN()};
    for (int i = 0; i < 2000; ++i)
        values.push_back(spread(random));

    const ColourLegend legend = colourLegend("m", values);
    std::vector<std::size_t> expected(13, 0);
    for (const float v : values) {
        const int index = paletteIndex(v);
        ++expected[static_cast<std::size_t>(index - 1)];
        // NaN fails both comparisons, so it is checked through the counts alone.
        if (!std::isnan(v)) {
            const LegendEntry &e = legend.entries[static_cast<std::size_t>(index - 1)];
            EXPECT_TRUE(e.low <= v && v <= e.high) << v;
        }
    }
    for (std::size_t i = 0; i < 13; ++i)
        EXPECT_EQ(legend.entries[i].count, expected[i]) << i;
}

TEST(ColourLegendTest, RangeTexts)
{
    // The limits stand without any values: 0.958 is 23/24 and 0.042 is 1/24.
    const ColourLegend legend = colourLegend("m", {});
    EXPECT_EQ(legendRangeText(legend.entries[0]), "0.958 and above");
    EXPECT_EQ(legendRangeText(legend.entries[1]), "0.875 - 0.958");
    EXPECT_EQ(legendRangeText(legend.entries[6]), "0.458 - 0.542");
    EXPECT_EQ(legendRangeText(legend.entries[11]), "0.042 - 0.125");
    EXPECT_EQ(legendRangeText(legend.entries[12]), "below 0.042");
}

} // namespace
} // namespace vesk
