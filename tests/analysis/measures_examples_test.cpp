#include "analysis/axial_measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace vesk {
namespace {

// Maps small enough to work out by hand. Only the line numbers of the junctions
// matter (and the lines' ends, for Line Length).
struct HandMap {
    int lineCount;
    std::vector<std::pair<int, int>> crossings;
};

std::vector<Junction> junctionsOf(const HandMap &map)
{
    std::vector<Junction> junctions;
    for (const auto &[a, b] : map.crossings)
        junctions.push_back(Junction{a, b, 0.0f, 0.0f});
    return junctions;
}

MeasureTable axial(const HandMap &map, ChoiceRule choice, std::vector<int> radii = {})
{
    std::vector<PreciseLine> lines(static_cast<std::size_t>(map.lineCount));
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i] = PreciseLine{0.0, 0.0, 3.0, 4.0 * static_cast<double>(i + 1)};
    MeasureOptions options;
    options.choice = choice;
    options.radii = std::move(radii);
    return axialMeasures(lines, junctionsOf(map), options);
}

double value(const MeasureTable &table, const std::string &column, int item)
{
    const MeasureColumn *c = table.column(column);
    EXPECT_NE(c, nullptr) << column;
    return c ? c->values.at(static_cast<std::size_t>(item - 1)) : -99.0;
}

// Expected values of one item, as worked out in the comments.
struct Expected {
    int item;
    std::map<std::string, double> values;
};

void expectValues(const MeasureTable &table, const std::vector<Expected> &expected, const char *map)
{
    for (const Expected &e : expected)
        for (const auto &[column, want] : e.values) {
            const double got = value(table, column, e.item);
            EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::abs(want)))
                << map << ", item " << e.item << ", " << column;
        }
}

const HandMap Chain{4, {{1, 2}, {2, 3}, {3, 4}}};
// A centre line 1 crossed by four spokes that meet nothing else.
const HandMap Star{5, {{1, 2}, {1, 3}, {1, 4}, {1, 5}}};
// Two horizontal lines 1, 2 each crossing three vertical lines 3, 4, 5.
const HandMap Grid{5, {{1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 4}, {2, 5}}};
// Lines 1-2 cross; lines 3-4-5 form a chain; line 6 crosses nothing.
const HandMap Islands{6, {{1, 2}, {3, 4}, {4, 5}}};

TEST(AxialMeasuresByHand, ChainStarGridAndIslands)
{
    // Chain 1-2-3-4, line 1: one line at each of depths 1, 2, 3: k = 4, TD = 6,
    // MD = 6/3 = 2, RA = 2(2-1)/(4-2) = 1, D_4 = 2(4(log2 2 - 1) + 1)/(3*2) = 1/3,
    // RRA = 3, HH = 1/3; Tekl = ln(1)/ln(3) = 0; p = 1/4 at each depth: entropy
    // 3 * 1/4 * 2 = 1.5; intensity 4 * 1.5/(6 - 4) = 3; the search passes 3 + 2
    // levels: harmonic 5/(1 + 1 + 1); palm tree of 4 lines in 4 levels: 4*3/2 = 6 =
    // TD, so RA [Penn] = 0. Relativised entropy: q_d = 2^(d-1) e^-2 / d! =
    // e^-2 (1, 1, 2/3): sum 1/4 log2(1/4 / q_d) = 1/4 (3 log2(e^2/4) + log2(3/2))
    // = 0.8102832. Neighbour 2 has two neighbours: control 1/2, controllability
    // 1/(1 + 1). Line 2: depths 1, 1, 2: TD = 4, MD = 4/3, RA = 1/3, RRA = 1.
    // At radius 2 line 1 reaches k = 3, TD = 3, MD = 1.5, RA = 1, D_3 =
    // 3 log2(5/3) - 2 = 0.2108968, HH = D_3. Choice: lines 2 and 3 each lie
    // between 1-3, 1-4 (2) or 2-4, 1-4 (3), both ways: 4; norm 2*4/(3*2).
    const MeasureTable chain = axial(Chain, ChoiceRule::SharedTies, {2});
    expectValues(chain,
                 {{1,
                   {{"Connectivity", 1},
                    {"Line Length", 5},
                    {"Node Count", 4},
                    {"Total Depth", 6},
                    {"Mean Depth", 2},
                    {"RA", 1},
                    {"RRA", 3},
                    {"Integration [HH]", 1.0 / 3},
                    {"Integration [P-value]", 1.0 / 3},
                    {"Integration [Tekl]", 0},
                    {"Entropy", 1.5},
                    {"Intensity", 3},
                    {"Harmonic Mean Depth", 5.0 / 3},
                    {"RA [Penn]", 0},
                    {"Relativised Entropy", 0.8102832},
                    {"Control", 0.5},
                    {"Controllability", 0.5},
                    {"Choice", 0},
                    {"Choice [Norm]", 0},
                    {"Node Count R2", 3},
                    {"Total Depth R2", 3},
                    {"Mean Depth R2", 1.5},
                    {"Integration [HH] R2", 0.2108968}}},
                  {2,
                   {{"Connectivity", 2},
                    {"Total Depth", 4},
                    {"RA", 1.0 / 3},
                    {"RRA", 1},
                    {"Integration [HH]", 1},
                    {"Choice", 4},
                    {"Choice [Norm]", 4.0 / 3},
                    {"Choice R2", 2}}}},
                 "chain");

    // Star, centre: four lines at depth 1: k = 5, TD = 4, MD = 1, so RA = 0 and
    // HH, RA, RRA, Total Depth are undefined; entropy -(4/5) log2(4/5) = 0.2575425;
    // TD < k: no intensity; harmonic 3 levels / (1/4) = 12; control 4 * 1/1,
    // controllability 4/4. Its choice: the 4 * 3 ordered pairs of spokes, norm
    // 2*12/(4*3) = 2. A spoke: depths 1, 2, 2, 2: TD = 7, MD = 7/4, RA = 1/2,
    // D_5 = 2(5(log2(7/3) - 1) + 1)/12 = 0.3519937, HH = D_5/RA = 0.7039874;
    // control 1/4, controllability 1/(1 + 3).
    const MeasureTable star = axial(Star, ChoiceRule::SharedTies);
    expectValues(star,
                 {{1,
                   {{"Node Count", 5},
                    {"Mean Depth", 1},
                    {"Total Depth", -1},
                    {"RA", -1},
                    {"Integration [HH]", -1},
                    {"Integration [Tekl]", -1},
                    {"Entropy", 0.2575425},
                    {"Intensity", -1},
                    {"Harmonic Mean Depth", 12},
                    {"Control", 4},
                    {"Controllability", 1},
                    {"Choice", 12},
                    {"Choice [Norm]", 2}}},
                  {2,
                   {{"Total Depth", 7},
                    {"RA", 0.5},
                    {"Integration [HH]", 0.7039874},
                    {"Control", 0.25},
                    {"Controllability", 0.25},
                    {"Choice", 0}}}},
                 "star");

    // Grid: the two horizontal lines are joined by three equal paths, so a vertical
    // line takes 1/3 of each of the 2 ordered pairs: 2/3, norm 2(2/3)/(4*3) = 1/9;
    // the three vertical lines are joined through either horizontal line: 1/2 of
    // each of their 6 ordered pairs: 3, norm 2*3/12 = 1/2.
    const MeasureTable grid = axial(Grid, ChoiceRule::SharedTies);
    expectValues(grid,
                 {{1, {{"Choice", 3}, {"Choice [Norm]", 0.5}, {"Node Count", 5}, {"Total Depth", 3 + 2}}},
                  {3, {{"Choice", 2.0 / 3}, {"Choice [Norm]", 1.0 / 9}, {"Total Depth", 2 + 2 * 2}}}},
                 "grid");

    // Islands: radius n counts only the line's own island. Line 1 reaches line 2
    // alone: k = 2, MD = 1, entropy -(1/2) log2(1/2) = 1/2, harmonic 3/1, choice
    // undefined (k < 3). Line 3 reaches 4 and 5: k = 3, TD = 3, MD = 3/2, RA = 1,
    // HH = D_3 = 0.2108968. Line 4, between 3 and 5 both ways: choice 2, norm
    // 2*2/(2*1) = 2. Line 6 is alone: k = 1 and every other value undefined.
    const MeasureTable islands = axial(Islands, ChoiceRule::SharedTies);
    expectValues(islands,
                 {{1,
                   {{"Node Count", 2},
                    {"Mean Depth", 1},
                    {"Integration [HH]", -1},
                    {"Entropy", 0.5},
                    {"Harmonic Mean Depth", 3},
                    {"Choice", -1},
                    {"Choice [Norm]", -1}}},
                  {3, {{"Node Count", 3}, {"Total Depth", 3}, {"Integration [HH]", 0.2108968}}},
                  {4, {{"Choice", 2}, {"Choice [Norm]", 2}}},
                  {6,
                   {{"Node Count", 1},
                    {"Connectivity", 0},
                    {"Mean Depth", -1},
                    {"Entropy", -1},
                    {"Harmonic Mean Depth", -1},
                    {"Control", -1},
                    {"Controllability", -1},
                    {"Choice", -1}}}},
                 "islands");
}

// Where every pair has one shortest path, the random path is that path: depthmapX's
// choice equals choice with ties shared. In the grid it picks one of the paths,
// so the lines' counts differ, but every pair still gives one unit to each line
// between its ends: the sums agree.
TEST(AxialMeasuresByHand, OneRandomPathAgreesWhereThePathIsUnique)
{
    for (const HandMap *map : {&Chain, &Star, &Islands}) {
        const MeasureTable shared = axial(*map, ChoiceRule::SharedTies, {2});
        const MeasureTable one = axial(*map, ChoiceRule::OneRandomPath, {2});
        for (const char *column : {"Choice", "Choice R2", "Choice [Norm]"})
            EXPECT_EQ(shared.column(column)->values, one.column(column)->values) << column;
    }
    const MeasureTable shared = axial(Grid, ChoiceRule::SharedTies);
    const MeasureTable one = axial(Grid, ChoiceRule::OneRandomPath);
    double sharedSum = 0, oneSum = 0;
    for (int line = 1; line <= 5; ++line) {
        sharedSum += value(shared, "Choice", line);
        oneSum += value(one, "Choice", line);
        EXPECT_EQ(value(one, "Choice", line), std::round(value(one, "Choice", line)));
    }
    // 2 ordered pairs of horizontal lines and 6 of vertical ones, one line between each.
    EXPECT_NEAR(sharedSum, 8.0, 1e-6); // 2/3 is held as a float
    EXPECT_EQ(oneSum, 8.0);
}

// With one-path choice the lines are searched twice: the report runs once from
// nothing to the whole over both passes, in lines, and a Stop in the second
// pass still gives no table.
TEST(AxialMeasuresByHand, OneRandomPathReportsBothPassesAndStopsInEither)
{
    HandMap chain{400, {}};
    for (int line = 1; line < chain.lineCount; ++line)
        chain.crossings.emplace_back(line, line + 1);
    std::vector<PreciseLine> lines(static_cast<std::size_t>(chain.lineCount), PreciseLine{0.0, 0.0, 3.0, 4.0});
    MeasureOptions options;
    options.engine.threads = 1;
    const auto reportsOf = [&](ChoiceRule choice) {
        options.choice = choice;
        std::vector<double> shares;
        const auto report = [&](std::size_t done, std::size_t total) {
            EXPECT_EQ(total, lines.size()) << "counted in lines, as the batch tool prints it";
            shares.push_back(static_cast<double>(done) / static_cast<double>(total));
        };
        const MeasureTable table = axialMeasures(lines, junctionsOf(chain), options, report);
        EXPECT_FALSE(table.columns.empty());
        return shares;
    };
    const std::size_t onePass = reportsOf(ChoiceRule::None).size();
    const std::vector<double> shares = reportsOf(ChoiceRule::OneRandomPath);
    ASSERT_GT(shares.size(), onePass) << "the second pass reports too";
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_EQ(std::count(shares.begin(), shares.end(), 1.0), 1);
    EXPECT_EQ(shares.back(), 1.0);

    options.choice = ChoiceRule::OneRandomPath;
    for (const std::size_t stopAt : {std::size_t{1}, onePass + 1}) {
        std::size_t reports = 0;
        const MeasureTable stopped = axialMeasures(lines, junctionsOf(chain), options, [&](std::size_t, std::size_t) {
            return ++reports >= stopAt ? ProgressAnswer::Stop : ProgressAnswer::GoOn;
        });
        EXPECT_TRUE(stopped.columns.empty()) << "stopped at report " << stopAt;
    }
}

// Junctions of the chain of four lines: J1 (lines 1, 2), J2 (2, 3), J3 (3, 4) form
// a chain of three; J2 lies between J1 and J3 both ways. The star's four junctions
// all lie on the centre line: each reaches the three others in one step (MD = 1).
TEST(JunctionMeasuresByHand, ChainAndStar)
{
    MeasureOptions options;
    options.choice = ChoiceRule::SharedTies;
    const MeasureTable chain = junctionMeasures(Chain.lineCount, junctionsOf(Chain), options);
    expectValues(chain,
                 {{1, {{"Connectivity", 1}, {"Node Count", 3}, {"Total Depth", 3}, {"Integration [HH]", 0.2108968}}},
                  {2, {{"Connectivity", 2}, {"Choice", 2}, {"Choice [Norm]", 2}, {"Control", 2}}}},
                 "junction chain");
    EXPECT_EQ(chain.column("Line Length"), nullptr);
    const MeasureTable star = junctionMeasures(Star.lineCount, junctionsOf(Star), options);
    expectValues(star,
                 {{1,
                   {{"Connectivity", 3},
                    {"Node Count", 4},
                    {"Mean Depth", 1},
                    {"Integration [HH]", -1},
                    {"Choice", 0},
                    {"Controllability", 1}}}},
                 "junction star");
}

// Intelligibility: Connectivity against Integration [HH] over the lines where
// both are defined; synergy: the first step radius against radius n.
TEST(AxialMeasuresByHand, SummaryCorrelatesDefinedValuesOnly)
{
    // Chain: lines 1 and 4 have connectivity 1, HH 1/3; lines 2 and 3 have 2 and 1:
    // a straight line through two points, r^2 = 1.
    const MeasureTable chain = axial(Chain, ChoiceRule::None, {2});
    ASSERT_TRUE(chain.summary.intelligibility);
    EXPECT_NEAR(*chain.summary.intelligibility, 1.0, 1e-12);
    EXPECT_EQ(chain.summary.synergyRadius, 2);
    ASSERT_TRUE(chain.summary.synergy);
    // The star's centre has no HH; the spokes all have the same values.
    const MeasureTable star = axial(Star, ChoiceRule::None);
    EXPECT_FALSE(star.summary.intelligibility);
    EXPECT_EQ(star.summary.synergyRadius, 0);
    EXPECT_FALSE(star.summary.synergy);
}

TEST(AxialMeasuresByHand, RadiusListsRead)
{
    struct Case {
        const char *text;
        bool reads;
        std::vector<int> radii;
    };
    const Case cases[] = {{"n", true, {}},    {"n,3", true, {3}}, {"3, 5 ,N", true, {3, 5}},
                          {"", false, {}},    {"n,0", false, {}}, {"3,,5", false, {}},
                          {"3.5", false, {}}, {"-2", false, {}},  {"r3", false, {}}};
    for (const Case &c : cases) {
        std::vector<int> radii{99};
        EXPECT_EQ(parseRadii(c.text, radii), c.reads) << c.text;
        if (c.reads) {
            EXPECT_EQ(radii, c.radii) << c.text;
        }
    }
}

} // namespace
} // namespace vesk
