/*
 * Takes small maps through a whole analysis and compares each stage: totals, raw values,
 * normalised values, unconnected items and drawn sizes. examples() supplies the maps, the
 * parameterised suite makes a test of each one, and the entry's kind picks the analysis and the
 * size function. A separate test looks at the single depths behind one of the maps.
 */
#include "analysis/accessibility.h"
#include "analysis/accessibility_analysis.h"
#include "analysis/depth_engine.h"
#include "depth_matrix.h"
#include "random_junction_maps.h"
#include "state/analysis_kind.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// One worked example: a map given by its junctions, and what either analysis
// makes of it, down to the pen widths or disc radii the result window uses.
struct Example {
    const char *name;
    AnalysisKind analysis;
    // Given apart from the junctions, because a line that crosses nothing appears in none of them.
    int lineCount;
    std::vector<Junction> junctions;
    // Per item, the steps to the other items it can reach, added up: the end of a chain of three
    // has 1 + 2 = 3, and an item that reaches nothing has 0.
    std::vector<std::int64_t> totals;
    std::vector<float> raw;
    std::vector<float> values;
    // Item numbers counted from 1, lines or junctions depending on the analysis.
    std::vector<int> unconnected;
    std::vector<int> sizes; // pen widths (axial) or disc radii (junctions)
};

Junction between(int a, int b)
{
    // The position stays at 0, 0: the expected results depend on which lines meet, not on where.
    return Junction{a, b, 0, 0};
}

const float Third = static_cast<float>(1.0 / 3.0);
const float Fifth = static_cast<float>(1.0 / 5.0);

std::vector<Example> examples()
{
    // Each line of this grid crosses two others and reaches its parallel in two steps, so its
    // total is 1 + 1 + 2 = 4. The four junctions come to the same total.
    const auto grid = testmaps::gridMap(2, 2).junctions;
    // In StarOfFour the centre has 1 + 1 + 1 = 3 and an arm 1 + 2 + 2 = 5. Their reciprocals 1/3
    // and 1/5 are the extremes, so they become 1 and 0, with pens of 11 and 1. In the junction
    // analysis, two junctions on a common line are one step apart, so a chain of four lines gives
    // a chain of three junctions.
    return {
        {"TwoCrossingLines", AnalysisKind::Axial, 2, {between(1, 2)}, {1, 1}, {1, 1}, {1, 1}, {}, {11, 11}},
        {"ChainOfThree",
         AnalysisKind::Axial,
         3,
         {between(1, 2), between(2, 3)},
         {3, 2, 3},
         {Third, 0.5f, Third},
         {0, 1, 0},
         {},
         {1, 11, 1}},
        {"StarOfFour",
         AnalysisKind::Axial,
         4,
         {between(1, 2), between(1, 3), between(1, 4)},
         {3, 5, 5, 5},
         {Third, Fifth, Fifth, Fifth},
         {1, 0, 0, 0},
         {},
         {11, 1, 1, 1}},
        {"ThreeLinesOneIsolated",
         AnalysisKind::Axial,
         3,
         {between(1, 2)},
         {1, 1, 0},
         {1, 1, 0},
         {1, 1, 0},
         {3},
         {11, 11, 1}},
        {"NoCrossingsAtAll", AnalysisKind::Axial, 3, {}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {11, 11, 11}},
        {"TwoByTwoGridLines",
         AnalysisKind::Axial,
         4,
         grid,
         {4, 4, 4, 4},
         {0.25f, 0.25f, 0.25f, 0.25f},
         {1, 1, 1, 1},
         {},
         {11, 11, 11, 11}},
        {"JunctionsOfChainOfThree",
         AnalysisKind::Junctions,
         3,
         {between(1, 2), between(2, 3)},
         {1, 1},
         {1, 1},
         {1, 1},
         {},
         {245, 245}},
        {"JunctionsOfChainOfFour",
         AnalysisKind::Junctions,
         4,
         {between(1, 2), between(2, 3), between(3, 4)},
         {3, 2, 3},
         {Third, 0.5f, Third},
         {0, 1, 0},
         {},
         {100, 245, 100}},
        {"TwoSeparatePairs",
         AnalysisKind::Junctions,
         4,
         {between(1, 2), between(3, 4)},
         {0, 0},
         {0, 0},
         {1, 1},
         {1, 2},
         {245, 245}},
        {"TwoByTwoGridJunctions",
         AnalysisKind::Junctions,
         4,
         grid,
         {4, 4, 4, 4},
         {0.25f, 0.25f, 0.25f, 0.25f},
         {1, 1, 1, 1},
         {},
         {245, 245, 245, 245}},
        {"LinesButNoJunction", AnalysisKind::Junctions, 3, {}, {}, {}, {}, {}, {}},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Example's namespace.
// Failures then show the map's name instead of raw bytes.
void PrintTo(const Example &e, std::ostream *os)
{
    *os << e.name;
}

class WorkedExample : public testing::TestWithParam<Example>
{
};

TEST_P(WorkedExample, GivesTheDepthsValuesAndSizes)
{
    const Example &e = GetParam();
    const AnalysisResult r = e.analysis == AnalysisKind::Axial ? analyseAxialLines(e.lineCount, e.junctions)
                                                               : analyseJunctions(e.lineCount, e.junctions);
    EXPECT_EQ(r.totals, e.totals);
    EXPECT_EQ(r.raw, e.raw);
    EXPECT_EQ(r.values, e.values);
    EXPECT_EQ(r.unconnected, e.unconnected);
    std::vector<int> sizes;
    for (const float v : r.values)
        sizes.push_back(e.analysis == AnalysisKind::Axial ? axialPenWidth(v) : junctionDiscRadius(v));
    EXPECT_EQ(sizes, e.sizes);
}

// The entry's name becomes part of the test's name, so names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Maps, WorkedExample, testing::ValuesIn(examples()),
                         [](const testing::TestParamInfo<Example> &info) { return std::string(info.param.name); });

TEST(WorkedExample, ChainEndsAreTwoStepsApart)
{
    const std::vector<Junction> chain = {between(1, 2), between(2, 3)};
    EXPECT_EQ(axialDepthMatrix(3, chain), (std::vector<std::int32_t>{1, 1, 2, 1, 1, 1, 2, 1, 1}));
}

} // namespace
} // namespace vesk
