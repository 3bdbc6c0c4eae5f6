/*
 * Pins down how map values become colours and a drawing order. The palette test fixes the colours
 * by array position and the index test ties values to indices that count from 1, so index 7 is
 * palette[6], green. The drawing-order test stands apart: it shares no state with the palette and
 * checks only which number is drawn before which.
 */
#include "maps/drawing_order.h"
#include "maps/syntax_palette.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace vesk {
namespace {

TEST(SyntaxPalette, WalksFromRedToBlueOneChannelAStepOf85)
{
    const auto &palette = syntaxPalette();
    EXPECT_EQ(palette.front(), (Rgb{255, 0, 0}));
    EXPECT_EQ(palette[3], (Rgb{255, 255, 0})) << "yellow";
    EXPECT_EQ(palette[6], (Rgb{0, 255, 0})) << "green";
    EXPECT_EQ(palette[9], (Rgb{0, 255, 255})) << "cyan";
    EXPECT_EQ(palette.back(), (Rgb{0, 0, 255}));
    for (std::size_t i = 1; i < palette.size(); ++i) {
        const int changes = std::abs(palette[i].red - palette[i - 1].red)
                            + std::abs(palette[i].green - palette[i - 1].green)
                            + std::abs(palette[i].blue - palette[i - 1].blue);
        EXPECT_EQ(changes, 85) << "between indices " << i << " and " << i + 1;
    }
}

// The expected indices follow 13 - 12 * value, rounded to the nearest integer, so high values land
// on red. 0.04 gives 12.52 and index 13, 0.05 gives 12.4 and index 12. On a half the index itself
// is even: 0.125 gives 11.5 and becomes 12, 0.375 gives 8.5 and becomes 8. NaN goes to the low
// end.
TEST(SyntaxPalette, IndexOfAValueRoundsHalvesToEven)
{
    struct Case {
        float value;
        int index;
    };
    const Case cases[] = {
        {1.0f, 1},
        {0.0f, 13},
        {0.5f, 7},
        {0.04f, 13},
        {0.05f, 12},
        // Band boundaries: the rounded step is the even one.
        {0.125f, 12},
        {0.375f, 8},
        {0.625f, 6},
        {0.875f, 2},
        // Outside 0..1: the end colours.
        {-0.5f, 13},
        {1.5f, 1},
        {1e30f, 1},
        {std::numeric_limits<float>::quiet_NaN(), 13},
    };
    for (const Case &c : cases)
        EXPECT_EQ(paletteIndex(c.value), c.index) << c.value;
    EXPECT_EQ(paletteColour(0.5f), (Rgb{0, 255, 0}));
    EXPECT_EQ(paletteColour(0.125f), (Rgb{0, 85, 255}));
    EXPECT_EQ(paletteColour(0.875f), (Rgb{255, 85, 0}));
}

// Orders hold numbers counted from 1, the bottom one first. In "mixed", number 4 (0.0) comes
// first, then 3 before 1 because both are 0.2, then 2 and 5.
TEST(DrawingOrder, RisingValueWithTheLowerNumberOfEqualsLast)
{
    struct Case {
        const char *name;
        std::vector<float> values;
        std::vector<int> order;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"none", {}, {}},
        {"chain a-b-c drawn c, a, b", {0.0f, 1.0f, 0.0f}, {3, 1, 2}},
        {"equal values: lower number on top", {0.5f, 0.5f}, {2, 1}},
        {"mixed", {0.2f, 0.9f, 0.2f, 0.0f, 1.0f}, {4, 3, 1, 2, 5}},
        {"all equal", {1.0f, 1.0f, 1.0f}, {3, 2, 1}},
        {"not a number at the bottom", {0.3f, nan, 0.1f}, {2, 3, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(drawingOrder(c.values), c.order) << c.name;
}

} // namespace
} // namespace vesk
