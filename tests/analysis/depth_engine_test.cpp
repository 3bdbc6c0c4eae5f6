/*
 * Checks the depth engine's totals, and on small maps its full matrices, against results reached
 * by other means. Random small maps go through the matrix products, larger ones through the plain
 * search, and a few maps have sums that can be worked out by hand. A reference is computed once
 * per map, then the engine runs on that same map under several thread and batch settings, none of
 * which may change the result. The last tests follow the progress callback, which reports how far
 * a run has come and can end it early.
 */
#include "analysis/depth_engine.h"
#include "analysis/depth_graph.h"
#include "depth_matrix.h"
#include "matrix_depth_oracle.h"
#include "plain_depth_engine.h"
#include "random_junction_maps.h"
#include "state/analysis_kind.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <thread>

namespace vesk {
namespace {

using testmaps::JunctionMap;
using testmaps::RandomMapShape;

// Lays the rows end to end, so entry (i, j) of an n x n matrix lands at i * n + j, the order the
// engine's matrices are compared in. Narrowing to 32 bits loses nothing here, since the oracle
// writes no depth above n.
std::vector<std::int32_t> flatten(const oracle::Matrix &m)
{
    std::vector<std::int32_t> flat;
    for (const auto &row : m)
        flat.insert(flat.end(), row.begin(), row.end());
    return flat;
}

// Single batches on one thread, and small batches shared by three threads.
const DepthEngineOptions EngineSetups[] = {{1, 64}, {3, 7}};

struct OracleCase {
    const char *name;
    AnalysisKind analysis;
    int maxItems; // lines for the axial analysis, junctions for the junction one
    int groups;
    double staleShare;
    double busyShare;
};

// GoogleTest finds this overload through the namespace of OracleCase, so it has to stay beside the
// struct; without it a failing case is printed as raw bytes.
void PrintTo(const OracleCase &c, std::ostream *os)
{
    *os << c.name;
}

class DepthEngineAgainstMatrixProducts : public testing::TestWithParam<OracleCase>
{
};

// Random maps of up to 60 items: the engine's depth matrix and totals must be
// those of the matrix products, entry for entry, diagonal included.
TEST_P(DepthEngineAgainstMatrixProducts, GivesIdenticalDepthMatricesAndTotals)
{
    const OracleCase &c = GetParam();
    // A fixed seed makes a failing round repeatable. Cases with equal maxItems and groups start
    // from the same seed: 60 items in one group give 20240601 + 420 + 1 = 20241022 for three of
    // the cases.
    std::mt19937 rng(20240601u + static_cast<unsigned>(c.maxItems) * 7u + static_cast<unsigned>(c.groups));
    for (int round = 0; round < 25; ++round) {
        RandomMapShape shape;
        // Zero is in range, so empty maps come up too; an axial round with no lines also gets no
        // junctions.
        const int items = std::uniform_int_distribution<int>(0, c.maxItems)(rng);
        if (c.analysis == AnalysisKind::Axial) {
            shape.lineCount = items;
            shape.junctionCount = std::uniform_int_distribution<int>(0, 2 * items)(rng);
        } else {
            // At least one line, and at most 40 for up to 60 junctions, so that fuller maps have
            // junctions sharing lines.
            shape.lineCount = std::uniform_int_distribution<int>(1, 40)(rng);
            shape.junctionCount = items;
        }
        shape.groups = c.groups;
        shape.staleShare = c.staleShare;
        shape.busyShare = c.busyShare;
        const JunctionMap map = testmaps::randomJunctionMap(rng, shape);
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << map.lineCount << " lines, "
                                        << map.junctions.size() << " junctions");

        // With 60 items the products take about 59 * 60^3, or 12.7 million, multiplications, which
        // is why maxItems stays small.
        const oracle::Matrix expected = c.analysis == AnalysisKind::Axial
                                            ? oracle::axialDepths(map.lineCount, map.junctions)
                                            : oracle::junctionDepths(map.lineCount, map.junctions);
        const std::vector<std::int64_t> expectedTotals = oracle::totals(expected);
        for (const DepthEngineOptions &options : EngineSetups) {
            if (c.analysis == AnalysisKind::Axial) {
                EXPECT_EQ(axialDepthMatrix(map.lineCount, map.junctions, options), flatten(expected));
                EXPECT_EQ(axialTotalDepths(options, map.lineCount, map.junctions), expectedTotals);
            } else {
                EXPECT_EQ(junctionDepthMatrix(map.lineCount, map.junctions, options), flatten(expected));
                EXPECT_EQ(junctionTotalDepths(options, map.lineCount, map.junctions), expectedTotals);
            }
        }
        // The plain search is held to the matrix products as well, which is what lets the larger
        // maps below use it as their only reference.
        const PlainDepthEngine plain(map.lineCount, map.junctions);
        EXPECT_EQ(c.analysis == AnalysisKind::Axial ? plain.axialTotals() : plain.junctionTotals(), expectedTotals);
        // EXPECT_EQ does not end the test, so both setups are compared on a failing map before the
        // remaining rounds are dropped.
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(RandomMaps, DepthEngineAgainstMatrixProducts,
                         testing::Values(OracleCase{"AxialConnected", AnalysisKind::Axial, 60, 1, 0.0, 0.0},
                                         OracleCase{"AxialSeparateGroups", AnalysisKind::Axial, 60, 3, 0.0, 0.0},
                                         OracleCase{"AxialStaleAfterLineCheck", AnalysisKind::Axial, 60, 2, 0.15, 0.0},
                                         OracleCase{"JunctionsConnected", AnalysisKind::Junctions, 60, 1, 0.0, 0.0},
                                         OracleCase{"JunctionsOnBusyLines", AnalysisKind::Junctions, 60, 1, 0.0, 0.6},
                                         OracleCase{"JunctionsSeparateGroupsAndStale", AnalysisKind::Junctions, 60, 3,
                                                    0.15, 0.3}),
                         [](const testing::TestParamInfo<OracleCase> &info) { return std::string(info.param.name); });

// Larger maps than the matrix products can manage: many batches, several
// threads, and busy lines carrying hundreds of junctions must not change a single total.
TEST(DepthEngine, TotalsEqualThePlainSearchOnLargerMaps)
{
    // One generator feeds the shapes in turn, so adding or reordering shapes changes the maps that
    // follow.
    std::mt19937 rng(7u);
    const RandomMapShape shapes[] = {
        {1500, 1800, 1, 0.0, 0.0}, // sparse: long chains, many steps across
        {900, 2500, 4, 0.05, 0.0}, // separate groups and stale numbers
        {300, 2000, 1, 0.0, 0.5}, // a few lines carry hundreds of junctions
    };
    const DepthEngineOptions setups[] = {{1, 64}, {2, 64}, {4, 13}};
    for (const RandomMapShape &shape : shapes) {
        const JunctionMap map = testmaps::randomJunctionMap(rng, shape);
        SCOPED_TRACE(testing::Message() << map.lineCount << " lines, " << map.junctions.size() << " junctions");
        const PlainDepthEngine plain(map.lineCount, map.junctions);
        const std::vector<std::int64_t> axial = plain.axialTotals();
        const std::vector<std::int64_t> junction = plain.junctionTotals();
        for (const DepthEngineOptions &options : setups) {
            EXPECT_EQ(axialTotalDepths(options, map.lineCount, map.junctions), axial);
            EXPECT_EQ(junctionTotalDepths(options, map.lineCount, map.junctions), junction);
        }
    }
}

// The end line sees one line at each depth from 1 to 256: 256 * 257 / 2 = 32896. The greatest
// depth, 256, is one more than a byte can hold.
TEST(DepthEngine, ChainOf257LinesGivesItsEndLineTheFullSum)
{
    std::vector<Junction> chain;
    for (int i = 1; i < 257; ++i)
        chain.push_back(Junction{i, i + 1, 0, 0});
    const std::vector<std::int64_t> totals = axialTotalDepths(257, chain);
    EXPECT_EQ(totals.front(), 32896);
    EXPECT_EQ(totals.back(), 32896);
    EXPECT_EQ(totals[128], 2 * (128 * 129 / 2)) << "the middle line reaches 128 lines on either side";
    // Junction i sits between lines i and i + 1; the 256 junctions form a chain too.
    EXPECT_EQ(junctionTotalDepths(257, chain).front(), 255 * 256 / 2);
}

// A junction with one unusable number still counts for its other line. The extreme values matter
// because a number must be range-checked before 1 is taken from it: INT_MIN - 1 overflows.
TEST(DepthEngine, LineNumbersThatNameNoLineAreIgnored)
{
    const std::vector<Junction> junctions = {
        {1, 2, 0, 0},
        {2, 9, 0, 0}, // line 9 was deleted by a line check
        {0, 3, 0, 0}, // no line 0
        {std::numeric_limits<int>::min(), 3, 0, 0},
        {-4, std::numeric_limits<int>::max(), 0, 0},
    };
    EXPECT_EQ(axialTotalDepths(3, junctions), (std::vector<std::int64_t>{1, 1, 0}));
    // Line 3 still carries two junctions; the junction naming no line at all stands alone.
    EXPECT_EQ(junctionTotalDepths(3, junctions), (std::vector<std::int64_t>{1, 1, 1, 1, 0}));
    // In a 3 x 3 matrix stored by rows, the diagonal sits at 0, 4 and 8.
    const std::vector<std::int32_t> diagonal = {axialDepthMatrix(3, junctions)[0], axialDepthMatrix(3, junctions)[4],
                                                axialDepthMatrix(3, junctions)[8]};
    EXPECT_EQ(diagonal, (std::vector<std::int32_t>{1, 1, 1})) << "each line lies on some junction";
    // Entry 24 is 4 * 5 + 4, the diagonal of the fifth junction.
    EXPECT_EQ(junctionDepthMatrix(3, junctions)[24], 0) << "a junction on no line has a zero diagonal";
}

TEST(DepthEngine, EmptyMapsGiveEmptyResults)
{
    EXPECT_TRUE(axialTotalDepths(0, {}).empty());
    // A negative line count is treated like an empty map.
    EXPECT_TRUE(axialTotalDepths(-3, {}).empty());
    EXPECT_TRUE(junctionTotalDepths(0, {}).empty());
    // Lines without junctions still get one total each, all zero.
    EXPECT_EQ(axialTotalDepths(4, {}), (std::vector<std::int64_t>(4, 0)));
}

// A line crossed by thousands of others: every junction on it is one step from
// every other, and the graph holds one entry per junction and line instead of
// millions of junction pairs.
TEST(DepthEngine, LineWithManyJunctionsStaysLinear)
{
    constexpr int Teeth = 3000;
    std::vector<Junction> comb;
    for (int i = 2; i <= Teeth + 1; ++i)
        comb.push_back(Junction{1, i, 0, 0});
    // Each of the 3000 junctions names two lines, giving 6000 entries, against 3000 * 2999 ordered
    // pairs of junctions.
    const DepthGraph graph = junctionDepthGraph(Teeth + 1, comb);
    EXPECT_EQ(graph.neighbours.size(), std::size_t{2 * Teeth});
    EXPECT_EQ(graph.lineItems.size(), std::size_t{2 * Teeth});
    EXPECT_EQ(junctionTotalDepths(Teeth + 1, comb), (std::vector<std::int64_t>(Teeth, Teeth - 1)));
    EXPECT_EQ(axialTotalDepths(Teeth + 1, comb).front(), Teeth);
    // The last tooth is one step from the shared line and two from each of the other 2999 teeth:
    // 5999.
    EXPECT_EQ(axialTotalDepths(Teeth + 1, comb).back(), 1 + 2 * (Teeth - 1));
}

TEST(DepthEngine, ReportsProgressOnTheCallingThreadEndingWithTheTotal)
{
    std::mt19937 rng(3u);
    const JunctionMap map = testmaps::randomJunctionMap(rng, {2000, 3000, 1, 0.0, 0.0});
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    bool otherThread = false;
    const auto caller = std::this_thread::get_id();
    // The callback changes plain variables without a lock, which is sound only while reports stay
    // on the calling thread. It returns nothing, which counts as going on.
    axialTotalDepths({2, 64}, map.lineCount, map.junctions, [&](std::size_t done, std::size_t total) {
        otherThread = otherThread || std::this_thread::get_id() != caller;
        calls.emplace_back(done, total);
    });
    // Fatal on purpose: calls.back() on an empty vector is undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_FALSE(otherThread);
    EXPECT_EQ(calls.back(), std::make_pair(std::size_t{2000}, std::size_t{2000}));
    // Strictly less, so the closing report may not repeat a count already given.
    for (std::size_t i = 1; i < calls.size(); ++i)
        EXPECT_LT(calls[i - 1].first, calls[i].first) << "progress only moves forward";
}

TEST(DepthEngine, AStopAnswerGivesNoTotals)
{
    std::mt19937 rng(4u);
    const JunctionMap map = testmaps::randomJunctionMap(rng, {2000, 3000, 1, 0.0, 0.0});
    int reports = 0;
    const DepthProgress stop = [&reports](std::size_t, std::size_t) {
        ++reports;
        return ProgressAnswer::Stop;
    };
    for (const DepthEngineOptions &options : EngineSetups) {
        // The junction run below also raises the counter, so it must be cleared before the next
        // setup's axial run is counted.
        reports = 0;
        // The map has lines, so a finished run would return totals; an empty vector therefore
        // means stopped, not a partial sum.
        EXPECT_TRUE(axialTotalDepths(options, map.lineCount, map.junctions, stop).empty());
        EXPECT_EQ(reports, 1);
        EXPECT_TRUE(junctionTotalDepths(options, map.lineCount, map.junctions, stop).empty());
    }
}

} // namespace
} // namespace vesk
