#include "analysis/axial_measures.h"
#include "analysis/depth_measures.h"
#include "analysis/line_index.h"
#include "analysis/one_path_choice.h"
#include "random_junction_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace vesk {
namespace {

using testmaps::JunctionMap;
using testmaps::RandomMapShape;

// A plain reference: the items' graph as a matrix of how many connectors join two
// items (lines: 1 when they share a junction; junctions: the lines they share),
// one breadth-first search per source, and choice summed pair by pair from path
// counts: the paths from s to t through v number paths(s, v) * paths(v, t) when v
// lies on a shortest path. No batches, no threads, no accumulation by levels.
class ReferenceMeasures
{
public:
    ReferenceMeasures(const JunctionMap &map, bool junctionItems)
    {
        // The distinct lines of each junction. An end for which lineIndexOf gives a negative index
        // is dropped, and a junction of a line with itself keeps one entry, so a junction holds 0,
        // 1 or 2 lines and only those with 2 join anything in the line graph.
        std::vector<std::vector<int>> linesOf;
        for (const Junction &j : map.junctions) {
            std::vector<int> lines;
            for (const float number : {j.firstLine, j.secondLine}) {
                const int line = lineIndexOf(number, map.lineCount);
                if (line >= 0 && (lines.empty() || lines[0] != line))
                    lines.push_back(line);
            }
            linesOf.push_back(lines);
        }
        m_n = junctionItems ? static_cast<int>(map.junctions.size()) : map.lineCount;
        m_joins.assign(static_cast<std::size_t>(m_n), std::vector<int>(static_cast<std::size_t>(m_n), 0));
        // Two junctions that share both their lines get a 2, which search() multiplies in as two
        // separate paths. In the line graph a second junction of the same two lines only sets the
        // same 1 again and adds no path.
        if (junctionItems) {
            for (int p = 0; p < m_n; ++p)
                for (int q = 0; q < m_n; ++q)
                    if (p != q)
                        for (const int a : linesOf[static_cast<std::size_t>(p)])
                            for (const int b : linesOf[static_cast<std::size_t>(q)])
                                m_joins[p][q] += a == b ? 1 : 0;
        } else {
            for (const auto &lines : linesOf)
                if (lines.size() == 2)
                    m_joins[lines[0]][lines[1]] = m_joins[lines[1]][lines[0]] = 1;
        }
        m_depth.assign(static_cast<std::size_t>(m_n), {});
        m_paths.assign(static_cast<std::size_t>(m_n), {});
        for (int s = 0; s < m_n; ++s)
            search(s);
    }

    // Every column the engine writes, by name.
    std::map<std::string, std::vector<double>> columns(const std::vector<int> &radii, bool choice) const
    {
        std::map<std::string, std::vector<double>> c;
        const auto n = static_cast<std::size_t>(m_n);
        // Radius 0 means no limit. It comes first and its columns carry no suffix, while radius 3
        // gives names such as "Choice R3".
        std::vector<int> all{0};
        all.insert(all.end(), radii.begin(), radii.end());
        // Counts joined items rather than connectors: an entry of 2 in m_joins still adds 1.
        std::vector<double> connectivity(n);
        for (int v = 0; v < m_n; ++v)
            for (int w = 0; w < m_n; ++w)
                connectivity[v] += m_joins[v][w] > 0 ? 1 : 0;
        c["Connectivity"] = connectivity;
        // An item with no neighbours keeps -1 in both columns. Skipping it also keeps withinTwo
        // above zero in the division, since any neighbour is at depth 1.
        c["Control"].assign(n, -1);
        c["Controllability"].assign(n, -1);
        for (int v = 0; v < m_n; ++v) {
            if (connectivity[v] == 0)
                continue;
            // With two neighbours that have 1 and 4 neighbours of their own, control is 1 + 0.25 =
            // 1.25. If 3 more items lie at depth 2, controllability is 2 / 5 = 0.4.
            double control = 0, withinTwo = 0;
            for (int w = 0; w < m_n; ++w) {
                if (m_joins[v][w] > 0)
                    control += 1.0 / connectivity[w];
                withinTwo += (m_depth[v][w] == 1 || m_depth[v][w] == 2) ? 1 : 0;
            }
            c["Control"][v] = static_cast<float>(control);
            c["Controllability"][v] = static_cast<float>(connectivity[v] / withinTwo);
        }
        for (const int r : all) {
            const std::string suffix = r > 0 ? " R" + std::to_string(r) : "";
            for (const char *name : {"Node Count", "Total Depth", "Mean Depth", "RA", "RRA", "Integration [HH]",
                                     "Integration [P-value]", "Integration [Tekl]", "RA [Penn]", "Entropy",
                                     "Relativised Entropy", "Harmonic Mean Depth", "Intensity"})
                c[name + suffix].assign(n, -1);
            if (choice) {
                c["Choice" + suffix].assign(n, -1);
                c["Choice [Norm]" + suffix].assign(n, -1);
            }
            for (int v = 0; v < m_n; ++v) {
                // reached[d - 1] is the number of items at depth d, so depths 1, 1 and 2 give {2,
                // 1}. The item itself (depth 0) and the unreached ones (-1) are left out. Nothing
                // is cut at r here: depthMeasures gets the full list with the radius and supplies
                // the formulas, while this class works out the counts.
                std::vector<std::int64_t> reached;
                for (int w = 0; w < m_n; ++w) {
                    const int d = m_depth[v][w];
                    if (d <= 0)
                        continue;
                    if (reached.size() < static_cast<std::size_t>(d))
                        reached.resize(static_cast<std::size_t>(d), 0);
                    ++reached[static_cast<std::size_t>(d - 1)];
                }
                const DepthMeasures m = depthMeasures(reached, r);
                const std::pair<const char *, double> values[] = {{"Node Count", m.nodeCount},
                                                                  {"Total Depth", m.totalDepth},
                                                                  {"Mean Depth", m.meanDepth},
                                                                  {"RA", m.ra},
                                                                  {"RRA", m.rra},
                                                                  {"Integration [HH]", m.integrationHH},
                                                                  {"Integration [P-value]", m.integrationP},
                                                                  {"Integration [Tekl]", m.integrationTekl},
                                                                  {"RA [Penn]", m.raPenn},
                                                                  {"Entropy", m.entropy},
                                                                  {"Relativised Entropy", m.relativisedEntropy},
                                                                  {"Harmonic Mean Depth", m.harmonicMeanDepth},
                                                                  {"Intensity", m.intensity}};
                for (const auto &[name, x] : values)
                    c[name + suffix][v] = x;
                if (!choice)
                    continue;
                auto &total = c["Choice" + suffix];
                auto &norm = c["Choice [Norm]" + suffix];
                const double k = m.nodeCount;
                // Choice stays -1 for such small counts, and the divisor (k - 1) * (k - 2), which
                // is zero for k of 1 or 2, is not reached. pairsThrough counts (s, t) and (t, s)
                // separately: with k = 4 and 6 ordered pairs through v, the normalised value is 2
                // * 6 / (3 * 2) = 2.
                if (k <= 2)
                    continue;
                const double through = pairsThrough(v, r);
                total[v] = static_cast<float>(through);
                norm[v] = static_cast<float>(2.0 * through / ((k - 1) * (k - 2)));
            }
        }
        return c;
    }

private:
    // Breadth-first search that scans all items once per depth. An item settled at another depth
    // is passed over, but one already given d + 1 still takes further paths, so that ties add up.
    // paths[v] is final by the time it is read, because the pass before made all additions to it.
    // If s joins two items and both join t once, t ends with 1 + 1 = 2 paths. Unreached items keep
    // depth -1 and 0 paths.
    void search(int s)
    {
        auto &depth = m_depth[s];
        auto &paths = m_paths[s];
        depth.assign(static_cast<std::size_t>(m_n), -1);
        paths.assign(static_cast<std::size_t>(m_n), 0.0);
        depth[s] = 0;
        paths[s] = 1;
        // The loop needs no bound: a pass that sets any has given at least one item a new depth,
        // so passes run out with the items.
        for (int d = 0;; ++d) {
            bool any = false;
            for (int v = 0; v < m_n; ++v) {
                if (depth[v] != d)
                    continue;
                for (int w = 0; w < m_n; ++w) {
                    if (m_joins[v][w] == 0 || (depth[w] >= 0 && depth[w] != d + 1))
                        continue;
                    depth[w] = d + 1;
                    paths[w] += paths[v] * m_joins[v][w];
                    any = true;
                }
            }
            if (!any)
                break;
        }
    }

    // Sums, over ordered pairs, the share of their shortest paths that runs through v. The test d
    // < 2 drops neighbours, which have nothing between them, and unreached pairs (-1), so the
    // division never meets a path count of 0. The radius limits the whole distance from s to t,
    // not the way to v. In a ring of four items, v lies on one of the two paths between its
    // neighbours and gets 1/2 for each order, 1 in all.
    double pairsThrough(int v, int radius) const
    {
        double sum = 0;
        for (int s = 0; s < m_n; ++s)
            for (int t = 0; t < m_n; ++t) {
                const int d = m_depth[s][t];
                if (s == v || t == v || s == t || d < 2 || (radius > 0 && d > radius))
                    continue;
                if (m_depth[s][v] > 0 && m_depth[v][t] > 0 && m_depth[s][v] + m_depth[v][t] == d)
                    sum += m_paths[s][v] * m_paths[v][t] / m_paths[s][t];
            }
        return sum;
    }

    int m_n = 0;
    // Symmetric with a zero diagonal. pairsThrough depends on the symmetry when it joins the paths
    // from s to v with those found by the search from v.
    std::vector<std::vector<int>> m_joins;
    std::vector<std::vector<int>> m_depth;
    // Path counts multiply from level to level, so they are doubles: a very large count loses low
    // digits instead of overflowing an integer.
    std::vector<std::vector<double>> m_paths;
};

// depthmapX's search, step by step as it runs: one number of its random sequence
// per line taken, the level's list shortened in place, each pair counted by
// walking back from the line that reached the target.
std::vector<std::int64_t> onePathByHand(const JunctionMap &map, const std::vector<int> &radii)
{
    const int n = map.lineCount;
    std::vector<std::vector<int>> next(static_cast<std::size_t>(n));
    for (const Junction &j : map.junctions) {
        const int a = lineIndexOf(j.firstLine, n), b = lineIndexOf(j.secondLine, n);
        if (a < 0 || b < 0 || a == b)
            continue;
        next[a].push_back(b);
        next[b].push_back(a);
    }
    // Ascending order fixes where each newly found line stands in the following level, and with it
    // which line a later draw picks.
    for (auto &list : next) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    // The sequence starts once per map and runs on from source to source, so the sources must be
    // taken in order. Each line taken costs one draw, even when it is alone in its level and the
    // pick can only be 0. A source that reaches 5 lines, itself included, therefore moves the
    // sequence on by 5.
    std::uint64_t random = 1;
    const auto draw = [&random] {
        // The 64-bit state wraps on overflow, as unsigned arithmetic does, and the number returned
        // is 28 bits of its upper half.
        random = 0x71A7FA85u * random + 0xF5E958B9u;
        return static_cast<std::uint32_t>((random >> 32) & 0x0FFFFFFFu);
    };
    // One row per line, with a count for each radius in the order of radii: with three radii, the
    // row of line index 4 starts at 12.
    std::vector<std::int64_t> counts(static_cast<std::size_t>(n) * radii.size(), 0);
    for (int source = 0; source < n; ++source) {
        std::vector<bool> covered(static_cast<std::size_t>(n), false);
        std::vector<int> parent(static_cast<std::size_t>(n), -1);
        std::vector<std::pair<int, int>> level{{source, -1}}, following;
        covered[source] = true;
        for (int depth = 1; !level.empty(); ++depth) {
            while (!level.empty()) {
                const std::size_t pick = draw() % level.size();
                const auto [line, from] = level[pick];
                // erase keeps the remaining lines in order, which the next picks depend on.
                // Filling the gap with the last line would be quicker but would change the choice
                // of paths.
                level.erase(level.begin() + static_cast<std::ptrdiff_t>(pick));
                parent[line] = from;
                for (const int w : next[line]) {
                    if (covered[w])
                        continue;
                    covered[w] = true;
                    following.emplace_back(w, line);
                    for (int here = line; here != source; here = parent[here])
                        for (std::size_t s = 0; s < radii.size(); ++s)
                            if (radii[s] == 0 || depth <= radii[s])
                                ++counts[here * radii.size() + s];
                }
            }
            // level has been emptied by now, so the swap also leaves following empty for the next
            // depth.
            level.swap(following);
        }
    }
    return counts;
}

// Both random-map tests run every setup against the same expected values, so a result that
// depended on how the work is divided would show up as a mismatch.
const DepthEngineOptions EngineSetups[] = {{1, 64}, {3, 7}};

// One row of the parameter table. junctionItems makes the junctions, not the lines, the items of
// the graph. maxLines and groups shape the maps and also enter the seed, so the four rows draw
// different maps: LinesOneGroup starts from 777 + 40 * 13 + 1 = 1298.
struct PropertyCase {
    const char *name;
    bool junctionItems;
    int maxLines;
    int groups;
};

// GoogleTest finds this overload through the argument's namespace and prints the name in its
// messages instead of the raw bytes.
void PrintTo(const PropertyCase &c, std::ostream *os)
{
    *os << c.name;
}

class MeasuresAgainstReference : public testing::TestWithParam<PropertyCase>
{
};

// Random maps: every column of the fast engine (depths from 64-source batches,
// choice with ties shared from one search per source, both on one thread and on
// three) equals the reference's within float rounding, and the two runs equal
// each other exactly.
TEST_P(MeasuresAgainstReference, EveryColumnAgrees)
{
    const PropertyCase &c = GetParam();
    std::mt19937 rng(777u + static_cast<unsigned>(c.maxLines) * 13u + static_cast<unsigned>(c.groups));
    const std::vector<int> radii{2, 3};
    for (int round = 0; round < 12; ++round) {
        RandomMapShape shape;
        // Zero lines can be drawn, and the junction count is then 0 as well, so the empty map is
        // among the possible cases.
        shape.lineCount = std::uniform_int_distribution<int>(0, c.maxLines)(rng);
        shape.junctionCount = std::uniform_int_distribution<int>(0, 2 * shape.lineCount)(rng);
        shape.groups = c.groups;
        shape.staleShare = 0.05;
        shape.busyShare = 0.2;
        const JunctionMap map = testmaps::randomJunctionMap(rng, shape);
        const ReferenceMeasures reference(map, c.junctionItems);
        for (const bool choice : {false, true}) {
            const auto expected = reference.columns(radii, choice);
            std::vector<MeasureColumn> firstSetup;
            for (const DepthEngineOptions &engine : EngineSetups) {
                MeasureOptions options;
                // The engine gets the radii out of order and with a repeat, while the reference
                // gets {2, 3}; the tables must still hold one column per measure and distinct
                // radius. The count below notices an extra column: 3 columns plus 13 for each of
                // radius 0, 2 and 3 make 42, and choice adds 2 per radius for 48.
                options.radii = {3, 2, 3};
                options.choice = choice ? ChoiceRule::SharedTies : ChoiceRule::None;
                options.engine = engine;
                const std::vector<PreciseLine> lines(static_cast<std::size_t>(map.lineCount));
                const MeasureTable table = c.junctionItems ? junctionMeasures(map.lineCount, map.junctions, options)
                                                           : axialMeasures(lines, map.junctions, options);
                std::size_t compared = 0;
                for (const MeasureColumn &column : table.columns) {
                    // The lines passed in are default ones that supply only their number, and the
                    // reference knows no coordinates, so there is no length to compare.
                    if (column.name == "Line Length")
                        continue;
                    const auto want = expected.find(column.name);
                    ASSERT_NE(want, expected.end()) << column.name;
                    ASSERT_EQ(column.values.size(), want->second.size()) << column.name;
                    for (std::size_t i = 0; i < column.values.size(); ++i) {
                        const double a = column.values[i], b = want->second[i];
                        // The tolerance is absolute up to 1 and relative above it: 1e-6 for a
                        // value of 0.5, 0.002 for a value of 2000.
                        EXPECT_NEAR(a, b, 1e-6 * std::max(1.0, std::abs(b)))
                            << "round " << round << ", " << column.name << ", item " << i + 1 << ", threads "
                            << engine.threads;
                    }
                    ++compared;
                }
                EXPECT_EQ(compared, expected.size());
                // The same to the last bit however the sources are shared out.
                if (firstSetup.empty()) {
                    firstSetup = table.columns;
                } else {
                    for (std::size_t i = 0; i < table.columns.size(); ++i)
                        EXPECT_EQ(table.columns[i].values, firstSetup[i].values) << table.columns[i].name;
                }
            }
        }
    }
}

// The names become part of the test names, so they must be unique and without spaces. The junction
// rows have fewer lines because 25 lines can already give 50 junctions, and the reference's choice
// takes time with the cube of the items.
INSTANTIATE_TEST_SUITE_P(RandomMaps, MeasuresAgainstReference,
                         testing::Values(PropertyCase{"LinesOneGroup", false, 40, 1},
                                         PropertyCase{"LinesIslands", false, 40, 4},
                                         PropertyCase{"JunctionsOneGroup", true, 25, 1},
                                         PropertyCase{"JunctionsIslands", true, 25, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// depthmapX's one-path choice: the parallel search, which starts each source at
// its place in the random sequence, counts exactly what the step-by-step search
// counts, whatever the threads and batches, with levels shortened in place or
// through the counting tree, with the wide instructions or the baseline ones.
TEST(OnePathChoice, EqualsTheStepByStepSearch)
{
    std::mt19937 rng(4242u);
    const std::vector<int> radii{0, 2, 3};
    for (int round = 0; round < 20; ++round) {
        RandomMapShape shape;
        // Every fifth map is dense and large enough for levels wider than one
        // 64-line word.
        const bool wide = round % 5 == 4;
        shape.lineCount =
            wide ? std::uniform_int_distribution<int>(300, 400)(rng) : std::uniform_int_distribution<int>(0, 60)(rng);
        shape.junctionCount =
            std::uniform_int_distribution<int>(wide ? 3 * shape.lineCount : 0, 3 * shape.lineCount)(rng);
        shape.groups = 1 + round % 3;
        shape.staleShare = 0.05;
        const JunctionMap map = testmaps::randomJunctionMap(rng, shape);
        const std::vector<std::int64_t> expected = onePathByHand(map, radii);
        for (const DepthEngineOptions &engine : EngineSetups)
            for (const std::size_t shortLevel : {std::size_t{0}, std::size_t{4}, std::size_t{4096}})
                for (const bool wide : {true, false})
                    EXPECT_EQ(onePathChoice(map.lineCount, map.junctions, radii, engine, {}, shortLevel, wide),
                              expected)
                        << "round " << round << ", threads " << engine.threads << ", short level " << shortLevel
                        << (wide ? ", wide" : ", baseline");
    }
}

// Levels of well over 512 lines, where the places left are counted in several
// registers: a hub crosses 1,200 spokes and every far line crosses two spokes
// side by side, so which spoke reaches a far line turns on the order the spokes
// are taken in. The counts equal those of the counting tree, which the test
// above holds to the step-by-step search.
TEST(OnePathChoice, WideLevelsCountAlikeEitherWay)
{
    constexpr int Spokes = 1200;
    JunctionMap map;
    map.lineCount = 2 * Spokes + 1;
    for (int s = 2; s <= Spokes + 1; ++s) {
        map.junctions.push_back({1, s});
        map.junctions.push_back({s, s + Spokes});
        if (s > 2)
            map.junctions.push_back({s, s + Spokes - 1});
    }
    const std::vector<int> radii{0, 3};
    const std::vector<std::int64_t> tree = onePathChoice(map.lineCount, map.junctions, radii, {}, {}, 0);
    EXPECT_EQ(onePathChoice(map.lineCount, map.junctions, radii, {}, {}, 4096), tree);
    EXPECT_EQ(onePathChoice(map.lineCount, map.junctions, radii, {}, {}, 4096, false), tree);
    // The hub lies on the one shortest path between any two spokes.
    EXPECT_GE(tree[0], std::int64_t{Spokes} * (Spokes - 1));
}

} // namespace
} // namespace vesk
