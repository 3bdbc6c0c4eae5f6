#include "geometry/junction_finder.h"
#include "geometry/segment_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace vesk {
namespace {

struct CrossCase {
    const char *name;
    AxialLine i, j;
    bool meets;
    float t = 0, s = 0, x = 0, y = 0; // checked only when the lines meet
};

void PrintTo(const CrossCase &c, std::ostream *os)
{
    *os << c.name;
}

class FloatCrossing : public testing::TestWithParam<CrossCase>
{
};

TEST_P(FloatCrossing, MatchesTheWorkedCase)
{
    const CrossCase &c = GetParam();
    const auto got = crossFloat32(c.i, c.j);
    ASSERT_EQ(got.has_value(), c.meets);
    if (!c.meets)
        return;
    EXPECT_EQ(got->t, c.t);
    EXPECT_EQ(got->s, c.s);
    EXPECT_EQ(got->x, c.x);
    EXPECT_EQ(got->y, c.y);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedCases, FloatCrossing,
    testing::Values(
        CrossCase{"CrossingInTheMiddle", {0, 1000, 2000, 1000}, {1000, 0, 1000, 2000}, true, 0.5f, 0.5f, 1000, 1000},
        CrossCase{"EndOnTheOtherLine", {0, 0, 1000, 0}, {500, -500, 500, 0}, true, 0.5f, 1.0f, 500, 0},
        CrossCase{"SharedEndPoint", {0, 0, 1000, 0}, {1000, 0, 1000, 700}, true, 1.0f, 0.0f, 1000, 0},
        // The end point lies exactly on the first line at a fifth of its length,
        // but d = 16814925 rounds to 16814924 and s comes out as 1 + 2^-23.
        CrossCase{"EndOnTheLineButRoundedAway", {4665, 3660, 1785, 5175}, {210, 165, 4089, 3963}, false},
        CrossCase{"CollinearOverlap", {0, 0, 1000, 0}, {500, 0, 1500, 0}, false},
        CrossCase{"ParallelApart", {0, 0, 1000, 0}, {0, 15, 1000, 15}, false},
        CrossCase{"ZeroLengthOnTheLine", {0, 0, 1000, 0}, {500, 0, 500, 0}, false},
        CrossCase{"ZeroLengthAsFirstLine", {500, 0, 500, 0}, {0, 0, 1000, 0}, false},
        CrossCase{"MissJustBeyondTheEnd", {0, 0, 1000, 0}, {1001, -500, 1001, 500}, false},
        CrossCase{"StartOnStart", {300, 300, 900, 300}, {300, 300, 300, 900}, true, 0.0f, 0.0f, 300, 300},
        // Beyond the float range (d, the lengths or 1/d overflow) the double
        // test decides: an infinite d once joined every such pair at the first
        // line's start, and lengths past the largest float joined none.
        CrossCase{
            "FarLinesCrossing", {-1e30f, 1500, 1e30f, 1500}, {1500, -1e30f, 1500, 1e30f}, true, 0.5f, 0.5f, 1500, 1500},
        CrossCase{"FarLinesApart", {-1e30f, 1500, 1e30f, 1500}, {1500, 2000, 1500, 1e30f}, false},
        CrossCase{"LargestFloatsCrossing",
                  {-3.4e38f, -3.4e38f, 3.4e38f, 3.4e38f},
                  {-3.4e38f, 3.4e38f, 3.4e38f, -3.4e38f},
                  true,
                  0.5f,
                  0.5f,
                  0,
                  0},
        CrossCase{"LargestFloatsOffCentre",
                  {-0x1p127f, 0, 0x1p127f, 0},
                  {0x1p126f, -0x1p127f, 0x1p126f, 0x1p127f},
                  true,
                  0.75f,
                  0.5f,
                  0x1p126f,
                  0},
        CrossCase{
            "LargestFloatsApart", {-3.4e38f, -3.4e38f, -1e38f, -1e38f}, {1e38f, -1e38f, 3.4e38f, -3.4e38f}, false},
        CrossCase{"LargestFloatsParallel", {-3.4e38f, 0, 3.4e38f, 0}, {-3.4e38f, 1, 3.4e38f, 1}, false},
        CrossCase{"FarEndOnFarLine",
                  {-0x1p127f, 0, 0x1p127f, 0},
                  {0x1p126f, 0, 0x1p126f, 3.4e38f},
                  true,
                  0.75f,
                  0.0f,
                  0x1p126f,
                  0},
        CrossCase{
            "TinyLinesCrossing", {0, 0, 1e-20f, 0}, {5e-21f, -1e-20f, 5e-21f, 1e-20f}, true, 0.5f, 0.5f, 5e-21f, 0},
        CrossCase{"LineAtInfinity", {0, 0, 1000, 1000}, {INFINITY, 0, INFINITY, 1000}, false},
        CrossCase{"LineRunningToInfinity", {0, 1000, 1000, 0}, {0, 0, INFINITY, INFINITY}, false}),
    [](const testing::TestParamInfo<CrossCase> &info) { return std::string(info.param.name); });

TEST(FloatCrossing, RoundingDecidesTheWorkedCaseStepByStep)
{
    // The figures that the worked case names, recomputed the program's way.
    const float ax = 1785.0f - 4665.0f, ay = 5175.0f - 3660.0f;
    const float bx = 4089.0f - 210.0f, by = 3963.0f - 165.0f;
    const float cx = 210.0f - 4665.0f, cy = 165.0f - 3660.0f;
    const float d = static_cast<float>(double(bx) * ay - double(by) * ax);
    EXPECT_EQ(d, 16814924.0f);
    const float r = static_cast<float>(1.0 / d);
    const float s = static_cast<float>((double(ax) * cy - double(ay) * cx) * r);
    EXPECT_EQ(s, 1.0f + std::ldexp(1.0f, -23));
    EXPECT_FALSE(crossFloat32({4665, 3660, 1785, 5175}, {210, 165, 4089, 3963}));
}

TEST(FloatCrossing, ThreeLinesThroughOnePointGiveThreeJunctions)
{
    const AxialLine lines[] = {{0, 0, 2000, 2000}, {0, 2000, 2000, 0}, {1000, 0, 1000, 2000}};
    const std::vector<Junction> want = {{1, 2, 1000, 1000}, {1, 3, 1000, 1000}, {2, 3, 1000, 1000}};
    EXPECT_EQ(findJunctions(lines), want);
}

TEST(PreciseCrossing, KeepsTheCoordinatesAsRead)
{
    // An end point a millionth beyond the other line: float rounding cannot see
    // the gap, double can.
    const PreciseLine i{0, 0, 1000, 0};
    const PreciseLine j{500, -500, 500, -0.000001};
    EXPECT_FALSE(crossDouble(i, j));
    EXPECT_TRUE(crossFloat32({0, 0, 1000, 0}, {500, -500, 500, -0.000001f}));
    const auto touching = crossDouble(i, {500, -500, 500, 0});
    ASSERT_TRUE(touching);
    EXPECT_EQ(touching->s, 1.0f);
    EXPECT_EQ(touching->x, 500.0f);
}

TEST(PreciseCrossing, CollinearPiecesFarApartNeverMeet)
{
    // Two pieces of one straight street, 150 apart. Worked out plainly in double,
    // all three product differences come out as rounding noise, and this pair
    // passes as meeting at t = 1, s = 0.
    const PreciseLine i{1623.017777, 278.218445, 1776.409745, 255.897762};
    const PreciseLine j{1929.801713, 233.577079, 2083.193681, 211.256396};
    EXPECT_FALSE(crossDouble(i, j));
    EXPECT_FALSE(crossDouble(j, i));
}

TEST(PreciseCrossing, SharedEndPointsAlwaysMeet)
{
    // Ends that coincide exactly; 1/d alone can push s to 1 + 2^-52 here.
    struct Case {
        PreciseLine i, j;
        float t, s;
    };
    const PreciseLine a{3756.801328, 1113.092284, 3776.470168, 1476.620707};
    const Case cases[] = {
        {a, {3776.786760, 1545.464469, 3776.470168, 1476.620707}, 1.0f, 1.0f}, // end on end
        {a, {3776.470168, 1476.620707, 3790.1, 1600.2}, 1.0f, 0.0f}, // end on start
        {a, {3700.3, 1000.7, 3756.801328, 1113.092284}, 0.0f, 1.0f}, // start on end
        {a, {3756.801328, 1113.092284, 3600.9, 1200.4}, 0.0f, 0.0f}, // start on start
    };
    for (const Case &c : cases) {
        const auto got = crossDouble(c.i, c.j);
        ASSERT_TRUE(got) << c.j.x1 << "," << c.j.y1;
        EXPECT_EQ(got->t, c.t);
        EXPECT_EQ(got->s, c.s);
    }
    // Parallel lines that share an end point are still parallel.
    EXPECT_FALSE(crossDouble({0, 0, 1, 1}, {1, 1, 2, 2}));
}

TEST(PreciseCrossing, LinesThatCannotMeetDoNot)
{
    const double inf = std::numeric_limits<double>::infinity();
    const PreciseLine plain{0, 0, 1000, 1000};
    const PreciseLine cases[] = {
        {500, 500, 500, 500}, // zero length on the line
        {0, 1000, inf, -inf}, // runs out to infinity
        {inf, 0, inf, 1000}, // lies at infinity
        {-1e308, 500, 1e308, 500}, // its length overflows
    };
    for (const PreciseLine &c : cases) {
        EXPECT_FALSE(crossDouble(plain, c)) << c.x1;
        EXPECT_FALSE(crossDouble(c, plain)) << c.x1;
    }
}

} // namespace
} // namespace vesk
