/*
 * Checks the steps from a depth total to a drawn size one by one, without running an analysis: the
 * reciprocal, its normalisation to 0 .. 1, and the pen widths and disc radii. Nearly all
 * comparisons are exact, since the tests pin down which steps use double and which use float.
 */
#include "analysis/accessibility.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vesk {
namespace {

float f(double v)
{
    return static_cast<float>(v);
}

float Third()
{
    return f(1.0 / 3.0);
}

TEST(Accessibility, RawValueIsTheReciprocalFormedInDouble)
{
    const std::int64_t totals[] = {0, 1, 3, 32896, 16777217};
    const std::vector<float> raw = rawAccessibility(totals);
    ASSERT_EQ(raw.size(), 5u);
    EXPECT_EQ(raw[0], 0.0f) << "no division for a total of 0";
    EXPECT_EQ(raw[1], 1.0f);
    // The float nearest to 1/3.
    EXPECT_EQ(raw[2], 0x1.555556p-2f);
    EXPECT_EQ(raw[3], static_cast<float>(1.0 / 32896.0));
    // 2^24 + 1 is no float: dividing in float would give exactly 2^-24.
    EXPECT_EQ(raw[4], 0x1.fffffep-25f);
}

TEST(Accessibility, NormalisationRunsInFloat32)
{
    struct Case {
        const char *name;
        std::vector<float> raw;
        std::vector<float> values;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"all equal become 1", {0.25f, 0.25f}, {1.0f, 1.0f}},
        {"all zero become 1", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
        {"one item", {0.5f}, {1.0f}},
        {"chain of three", {Third(), 0.5f, Third()}, {0.0f, 1.0f, 0.0f}},
        {"unconnected line is the minimum", {1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}},
        // (1/3 - 1/6) / (1/2 - 1/6) is a half in exact arithmetic; in float32 it
        // comes out one step above.
        {"float32 rounding", {f(1.0 / 6.0), Third(), 0.5f}, {0.0f, 0x1.000002p-1f, 1.0f}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(normaliseAccessibility(c.raw), c.values) << c.name;
}

TEST(Accessibility, PenWidthsAndDiscRadiiRoundHalvesToEven)
{
    struct Case {
        float value;
        int width;
        int radius;
    };
    // The widths fit 1 + 10 * v: 0.25 gives 3.5 and goes up to 4, while 0.75 gives 8.5 and goes
    // down to 8.
    const Case cases[] = {
        {0.0f, 1, 100},
        {0.25f, 4, 150},
        {0.5f, 6, 187},
        {0.75f, 8, 218},
        {1.0f, 11, 245},
        // The float nearest 0.45 lies below it: 5.4999999 rounds down, although
        // v * 10 in float32 would already round up to 4.5.
        {0.35f, 4, 166},
        {0.45f, 5, 180},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(axialPenWidth(c.value), c.width) << c.value;
        EXPECT_EQ(junctionDiscRadius(c.value), c.radius) << c.value;
    }
    // This radius is not rounded to a whole number. The expected radii fit sqrt(10000 + 50000 *
    // v), so 0.5 gives sqrt(35000), about 187.08, where junctionDiscRadius gives 187.
    EXPECT_EQ(colourMapDiscRadius(0.5f), static_cast<float>(std::sqrt(35000.0)));
    EXPECT_NEAR(colourMapDiscRadius(0.5f), 187.08f, 0.005f);
    EXPECT_EQ(colourMapDiscRadius(0.0f), 100.0f);
}

} // namespace
} // namespace vesk
