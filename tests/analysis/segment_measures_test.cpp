#include "analysis/segment_measures.h"
#include "geometry/junction_finder.h"
#include "geometry/segment_map.h"
#include "io/line_reader.h"
#include "mapgen/street_map_generator.h"
#include "plain_segment_measures.h"

#include "peer_maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

namespace vesk {
namespace {

const MeasureColumn &column(const MeasureTable &table, const std::string &name)
{
    const MeasureColumn *c = table.column(name);
    if (!c)
        throw std::runtime_error("no column " + name);
    return *c;
}

SegmentMap axialSegments(const std::vector<PreciseLine> &lines, double stubShare = 0)
{
    return segmentsOfAxialMap(lines, findJunctionsPrecise(lines), stubShare);
}

// Two streets crossing at right angles: four segments, each meeting the other three,
// one straight on and two a quarter turn away (1024 classes make a quarter turn 256
// classes, a depth of 1).
TEST(SegmentMeasures, ACrossroadsIsFourSegmentsAQuarterTurnApart)
{
    const SegmentMap map = axialSegments({{0, 10, 20, 10}, {10, 0, 10, 20}});
    ASSERT_EQ(map.size(), 4u);
    SegmentMeasureOptions options;
    options.choice = true;
    const MeasureTable table = segmentMeasures(map, options);
    for (std::size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(column(table, "Connectivity").values[s], 3);
        EXPECT_FLOAT_EQ(column(table, "Angular Connectivity").values[s], 2.0f);
        EXPECT_DOUBLE_EQ(column(table, "Segment Length").values[s], 10);
        EXPECT_EQ(column(table, "T1024 Node Count").values[s], 4);
        EXPECT_DOUBLE_EQ(column(table, "T1024 Total Depth").values[s], 2);
        EXPECT_DOUBLE_EQ(column(table, "T1024 Integration").values[s], 8);
        EXPECT_DOUBLE_EQ(column(table, "T1024 Mean Depth").values[s], 2.0 / 3);
        EXPECT_DOUBLE_EQ(column(table, "T1024 NAIN").values[s], std::pow(4, 1.2) / 4);
        // No segment lies between two others: every route is one turn.
        EXPECT_EQ(column(table, "T1024 Choice").values[s], 0);
        EXPECT_DOUBLE_EQ(column(table, "T1024 NACH").values[s], 0);
    }
}

// A street that runs on past the street it meets leaves a stub; a stub shorter than
// the share asked for goes, a street that ends on another leaves none, and a street
// that meets nothing gives no segment.
TEST(SegmentMeasures, StubsAreKeptOrDroppedByTheirShareOfTheLine)
{
    const std::vector<PreciseLine> lines{{0, 0, 20, 0}, {10, -1, 10, 10}, {30, 5, 40, 5}};
    const SegmentMap kept = axialSegments(lines);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept.sourceLine, (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(kept.segments[2], (PreciseLine{10, -1, 10, 0}));
    EXPECT_EQ(axialSegments(lines, 0.05).size(), 4u); // the stub is 1/11 of its line
    const SegmentMap dropped = axialSegments(lines, 0.1);
    ASSERT_EQ(dropped.size(), 3u);
    EXPECT_EQ(dropped.segments[2], (PreciseLine{10, 0, 10, 10}));
    // The street that ends on the first: two segments of it and one of its own.
    EXPECT_EQ(axialSegments({{0, 0, 20, 0}, {10, 0, 10, 10}}).size(), 3u);
}

// Road-centre lines join where their ends meet, each as drawn; ends that nearly meet
// join only within --snap.
TEST(SegmentMeasures, RoadCentreLinesJoinAtSharedEnds)
{
    const std::vector<PreciseLine> lines{{0, 0, 10, 0}, {20, 0, 10, 0}, {10, 0, 10, 10}, {10.5, 10, 20, 10}};
    const SegmentMap map = segmentsOfRoadCentreLines(lines);
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map.segments[1], lines[1]); // kept as drawn
    ASSERT_EQ(map.atEnd[0].size(), 2u);
    EXPECT_EQ(map.atEnd[0][0].to, 1);
    EXPECT_FALSE(map.atEnd[0][0].entersAtStart); // entered at its end, (10, 0)
    EXPECT_FLOAT_EQ(map.atEnd[0][0].turn, 0.0f);
    EXPECT_FLOAT_EQ(map.atEnd[0][1].turn, 1.0f);
    EXPECT_TRUE(map.atEnd[2].empty());
    const SegmentMap snapped = segmentsOfRoadCentreLines(lines, 0.5);
    ASSERT_EQ(snapped.atEnd[2].size(), 1u);
    EXPECT_EQ(snapped.atEnd[2][0].to, 3);
}

std::vector<PreciseLine> townLines(std::size_t count, std::uint32_t seed)
{
    std::vector<PreciseLine> lines;
    for (const AxialLine &l : generateStreetMap(count, seed))
        lines.push_back({l.x1, l.y1, l.x2, l.y2});
    return lines;
}

// A grid of streets between neighbouring corners (moved up to `stray` off the grid),
// some missing, as road-centre lines drawn either way. A regular grid has many routes
// of equal turns and length, where the order of the search decides.
std::vector<PreciseLine> roadGrid(int side, std::uint32_t seed, double stray = 15)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-stray, stray), chance(0, 1);
    std::vector<std::array<double, 2>> corner;
    for (int i = 0; i < side * side; ++i)
        corner.push_back({(i % side) * 100 + jitter(rng), (i / side) * 100 + jitter(rng)});
    std::vector<PreciseLine> lines;
    for (int i = 0; i < side * side; ++i)
        for (const int j : {i + 1, i + side, i + side + 1}) {
            if (j >= side * side || (j == i + 1 && i % side == side - 1) || (j == i + side + 1 && i % side == side - 1))
                continue;
            if (chance(rng) < (j == i + side + 1 ? 0.85 : 0.15))
                continue;
            const auto &a = corner[i], &b = corner[j];
            lines.push_back(chance(rng) < 0.5 ? PreciseLine{a[0], a[1], b[0], b[1]}
                                              : PreciseLine{b[0], b[1], a[0], a[1]});
        }
    return lines;
}

// The fast search (every radius in one search, trails kept between searches, routes
// gathered once per search, several threads) against the plain reference, on towns
// of axial lines and grids of road-centre lines, with each kind of radius, choice and
// weights; and without either, where radii n and angular ones are searched from many
// segments at once.
TEST(SegmentMeasures, TheSearchEqualsThePlainReferenceOnRandomMaps)
{
    struct Case {
        const char *name;
        SegmentMap map;
        SegmentRadiusKind kind;
        std::vector<double> radii;
        int bins;
    };
    std::vector<Case> cases;
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        cases.push_back({"axial town, metric",
                         axialSegments(townLines(150, seed)),
                         SegmentRadiusKind::Metric,
                         {SegmentRadiusN, 60000, 15000},
                         1024});
        cases.push_back({"road grid, steps",
                         segmentsOfRoadCentreLines(roadGrid(12, seed)),
                         SegmentRadiusKind::Steps,
                         {3, SegmentRadiusN, 6},
                         8});
        cases.push_back({"road grid, angular",
                         segmentsOfRoadCentreLines(roadGrid(12, seed + 10)),
                         SegmentRadiusKind::Angular,
                         {2, SegmentRadiusN, 1},
                         64});
        cases.push_back({"regular road grid, metric",
                         segmentsOfRoadCentreLines(roadGrid(10, seed + 30, 0)),
                         SegmentRadiusKind::Metric,
                         {SegmentRadiusN, 450},
                         1024});
        cases.push_back({"axial town with stubs, radius n",
                         axialSegments(townLines(100, seed + 40), 0.3),
                         SegmentRadiusKind::Metric,
                         {SegmentRadiusN},
                         1024});
        cases.push_back({"axial town with stubs, steps",
                         axialSegments(townLines(120, seed + 20), 0.3),
                         SegmentRadiusKind::Steps,
                         {5, 2},
                         1024});
    }
    // With weights and without (choice is gathered its own way when there are none),
    // and with neither choice nor weights.
    enum class Asked { WeightedChoice, Choice, Depths };
    for (const Case &c : cases)
        for (const Asked asked : {Asked::WeightedChoice, Asked::Choice, Asked::Depths}) {
            SCOPED_TRACE(std::string(c.name)
                         + (asked == Asked::WeightedChoice ? ", weighted choice"
                            : asked == Asked::Choice       ? ", choice"
                                                           : ", depths"));
            ASSERT_GT(c.map.size(), 50u);
            SegmentMeasureOptions options;
            options.tulipBins = c.bins;
            options.radii = c.radii;
            options.radiusKind = c.kind;
            options.choice = asked != Asked::Depths;
            if (asked == Asked::WeightedChoice) {
                options.weightName = "Segment Length";
                for (const PreciseLine &s : c.map.segments)
                    options.weights.push_back(static_cast<float>(std::hypot(s.x2 - s.x1, s.y2 - s.y1)));
            }
            options.threads = 2;
            const MeasureTable table = segmentMeasures(c.map, options);
            const PlainSegmentValues reference = plainSegmentMeasures(c.map, options);
            for (const auto &[name, values] : reference.columns) {
                SCOPED_TRACE(name);
                const MeasureColumn &ours = column(table, name);
                for (std::size_t s = 0; s < values.size(); ++s)
                    ASSERT_NEAR(ours.values[s], values[s], 1e-9 * std::max(1.0, std::fabs(values[s])))
                        << "segment " << s;
            }
        }
}

// A run that its progress report stops gives no table, whether it searches one
// segment at a time (with choice) or many at once (without); one let run reports its
// last batch as all done.
TEST(SegmentMeasures, AStoppedRunGivesNoTable)
{
    const SegmentMap map = axialSegments(townLines(150, 3));
    for (const bool choice : {true, false}) {
        SCOPED_TRACE(choice ? "choice" : "depths alone");
        SegmentMeasureOptions options;
        options.choice = choice;
        options.threads = 1;
        int reports = 0;
        const MeasureTable stopped = segmentMeasures(map, options, [&reports](std::size_t, std::size_t) {
            ++reports;
            return ProgressAnswer::Stop;
        });
        EXPECT_GE(reports, 1);
        EXPECT_TRUE(stopped.columns.empty());

        std::size_t lastDone = 0, lastTotal = 0;
        const MeasureTable whole = segmentMeasures(map, options, [&](std::size_t done, std::size_t total) {
            lastDone = done;
            lastTotal = total;
        });
        EXPECT_FALSE(whole.columns.empty());
        EXPECT_EQ(lastDone, map.size());
        EXPECT_EQ(lastTotal, map.size());
    }
}

// Weighted routes are summed whole, not as doubles in whichever order the workers
// happened to take the searches: the same map gives the same digits on every run.
TEST(SegmentMeasures, WeightedChoiceIsTheSameHoweverTheSearchesAreShared)
{
    const SegmentMap map = axialSegments(townLines(300, 7));
    SegmentMeasureOptions options;
    options.radii = {SegmentRadiusN, 20000};
    options.choice = true;
    options.weightName = "w";
    for (std::size_t s = 0; s < map.size(); ++s)
        options.weights.push_back(0.37 + 0.013 * static_cast<double>(s % 97));
    std::vector<MeasureTable> runs;
    for (const unsigned threads : {1u, 3u, 8u}) {
        options.threads = threads;
        runs.push_back(segmentMeasures(map, options));
    }
    for (const char *name : {"T1024 Choice [w Wgt]", "T1024 Choice [w Wgt] R20000 metric"}) {
        SCOPED_TRACE(name);
        for (std::size_t run = 1; run < runs.size(); ++run)
            EXPECT_EQ(column(runs[run], name).values, column(runs[0], name).values) << "run " << run;
    }
}

// ---- depthmapX's segment analysis of a real map.

using test::fields;
using test::peersFolder;

// barnsbury-1100 cut into segments and analysed at tulip 1024, metric radii n, 400 and
// 1200, with choice: the same segments, paired by their ends (both of a pair where two
// overlapping lines give the same ends), and every column equal within 1e-5.
TEST(SegmentMeasures, Barnsbury1100EqualsDepthmapX)
{
    const std::filesystem::path linesFile = peersFolder() / "barnsbury-1100.txt";
    const std::filesystem::path expectedFile = peersFolder() / "barnsbury-1100.segments.csv";
    if (!std::filesystem::exists(linesFile) || !std::filesystem::exists(expectedFile))
        GTEST_SKIP() << "no " << expectedFile.string() << " here (set VESK_PEERS_DIR to the folder of the real maps)";
    const LineReadResult read = readLinesFile(linesFile.string());
    ASSERT_TRUE(read.ok()) << read.error();
    const SegmentMap map = axialSegments(*read);
    SegmentMeasureOptions options;
    options.radii = {SegmentRadiusN, 400, 1200};
    options.choice = true;
    MeasureTable table = segmentMeasures(map, options);
    MeasureColumn from{"Axial Line Ref", MeasureColumn::Kind::Count, {}};
    for (const int line : map.sourceLine)
        from.values.push_back(line); // depthmapX numbers the axial lines from 0
    table.columns.push_back(from);

    // Ends to a thousandth, the lower end first; the segments of each pair of ends by line.
    using Ends = std::array<long long, 4>;
    const auto endsOf = [](double x1, double y1, double x2, double y2) {
        Ends e{std::llround(x1 * 1000), std::llround(y1 * 1000), std::llround(x2 * 1000), std::llround(y2 * 1000)};
        if (std::make_pair(e[2], e[3]) < std::make_pair(e[0], e[1]))
            e = {e[2], e[3], e[0], e[1]};
        return e;
    };
    std::map<Ends, std::vector<std::size_t>> ours;
    for (std::size_t s = 0; s < map.size(); ++s) {
        const PreciseLine &l = map.segments[s];
        ours[endsOf(l.x1, l.y1, l.x2, l.y2)].push_back(s);
    }

    std::ifstream in(expectedFile);
    std::string row;
    ASSERT_TRUE(std::getline(in, row));
    const std::vector<std::string> names = fields(row);
    std::map<Ends, std::vector<std::vector<std::string>>> theirs;
    std::size_t rows = 0;
    while (std::getline(in, row)) {
        const std::vector<std::string> f = fields(row);
        theirs[endsOf(std::stod(f[1]), std::stod(f[2]), std::stod(f[3]), std::stod(f[4]))].push_back(f);
        ++rows;
    }
    ASSERT_EQ(rows, map.size());
    std::size_t compared = 0;
    for (auto &[ends, list] : theirs) {
        const auto found = ours.find(ends);
        ASSERT_NE(found, ours.end()) << "no segment of ours at " << list[0][1] << "," << list[0][2];
        ASSERT_EQ(found->second.size(), list.size());
        std::vector<std::size_t> mine = found->second;
        std::sort(list.begin(), list.end(),
                  [&](const auto &a, const auto &b) { return std::stoi(a[6]) < std::stoi(b[6]); });
        std::sort(mine.begin(), mine.end(),
                  [&](std::size_t a, std::size_t b) { return map.sourceLine[a] < map.sourceLine[b]; });
        for (std::size_t k = 0; k < list.size(); ++k) {
            for (std::size_t c = 5; c < names.size(); ++c) {
                const double expected = std::stod(list[k][c]);
                const double got = column(table, names[c]).values[mine[k]];
                ASSERT_NEAR(got, expected, 1e-5 * std::max(1.0, std::fabs(expected)))
                    << names[c] << " of the segment at " << list[k][1] << "," << list[k][2];
            }
            ++compared;
        }
    }
    EXPECT_EQ(compared, map.size());
}

} // namespace
} // namespace vesk
