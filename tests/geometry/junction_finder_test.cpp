#include "geometry/junction_finder.h"
#include "geometry/segment_test.h"
#include "mapgen/street_map_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace vesk {
namespace {

// The pair-by-pair loop that the index must reproduce exactly.
template <class Line, class Cross> std::vector<Junction> everyPair(std::span<const Line> lines, Cross cross)
{
    std::vector<Junction> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            if (const auto c = cross(lines[i], lines[j]))
                out.push_back({static_cast<int>(i + 1), static_cast<int>(j + 1), c->x, c->y});
        }
    }
    return out;
}

std::vector<Junction> everyPairFloat(std::span<const AxialLine> lines)
{
    return everyPair(lines, crossFloat32);
}

std::vector<Junction> everyPairDouble(std::span<const PreciseLine> lines)
{
    return everyPair(lines, crossDouble);
}

// Junctions compare bit for bit, so that a point rounded differently shows.
::testing::AssertionResult sameJunctions(const std::vector<Junction> &got, const std::vector<Junction> &want)
{
    const std::size_t n = std::min(got.size(), want.size());
    for (std::size_t k = 0; k < n; ++k) {
        const Junction &g = got[k], &w = want[k];
        if (std::memcmp(&g, &w, sizeof g) != 0) {
            return ::testing::AssertionFailure()
                   << "junction " << k + 1 << ": got lines " << g.firstLine << "-" << g.secondLine << " at (" << g.x
                   << ", " << g.y << "), want lines " << w.firstLine << "-" << w.secondLine << " at (" << w.x << ", "
                   << w.y << ")";
        }
    }
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " junctions, want " << want.size();
    return ::testing::AssertionSuccess();
}

class Maker
{
public:
    explicit Maker(unsigned seed)
        : m_random(seed)
    {
    }
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

private:
    std::mt19937 m_random;
};

// Short lines scattered over a map window, with zero-length lines, repeats and
// collinear overlaps mixed in.
std::vector<AxialLine> scattered(unsigned seed)
{
    Maker m(seed);
    std::vector<AxialLine> lines;
    for (int k = 0; k < 1500; ++k) {
        const float x = float(std::round(m.uniform(0, 20000))), y = float(std::round(m.uniform(0, 15000)));
        const float dx = float(std::round(m.uniform(-1500, 1500))), dy = float(std::round(m.uniform(-1500, 1500)));
        switch (m.pick(10)) {
        case 0:
            lines.push_back({x, y, x, y});
            break;
        case 1:
            if (!lines.empty()) {
                lines.push_back(lines[std::size_t(m.pick(int(lines.size())))]);
                break;
            }
            [[fallthrough]];
        case 2:
            lines.push_back({x, y, x + dx, y});
            lines.push_back({x + dx / 2, y, x + 2 * dx, y});
            break;
        default:
            lines.push_back({x, y, x + dx, y + dy});
        }
    }
    return lines;
}

// Lines that end on, a few floats short of, or a few floats past another line:
// the float test decides these by rounding, and the bounding boxes of the pair
// may not even touch.
std::vector<AxialLine> nearlyTouching(unsigned seed, float scale)
{
    Maker m(seed);
    std::vector<AxialLine> lines;
    for (int k = 0; k < 600; ++k) {
        const double x = m.uniform(0, scale), y = m.uniform(0, scale);
        const double dx = m.uniform(-scale / 10, scale / 10), dy = m.uniform(-scale / 10, scale / 10);
        const AxialLine base{float(x), float(y), float(x + dx), float(y + dy)};
        lines.push_back(base);
        const double t = m.pick(4) == 0 ? double(m.pick(2)) : m.uniform(0, 1);
        float px = float(base.x1 + t * (double(base.x2) - base.x1));
        float py = float(base.y1 + t * (double(base.y2) - base.y1));
        for (int step = m.pick(7) - 3; step != 0; step += step > 0 ? -1 : 1) {
            px = std::nextafter(px, step > 0 ? INFINITY : -INFINITY);
            py = std::nextafter(py, step > 0 ? INFINITY : -INFINITY);
        }
        const double ex = m.uniform(-scale / 10, scale / 10), ey = m.uniform(-scale / 10, scale / 10);
        if (m.pick(2) == 0)
            lines.push_back({px, py, float(px + ex), float(py + ey)});
        else
            lines.push_back({float(px + ex), float(py + ey), px, py});
    }
    return lines;
}

// Lines ending a few floats beside the end of another, and lines passing a few
// floats beyond another's end, many of them level or upright and running across
// the origin, where the float test rounds most freely: accepted pairs whose
// boxes do not even touch.
std::vector<AxialLine> endsOffByAFloat(unsigned seed)
{
    Maker m(seed);
    auto nudge = [&](float v) {
        for (int step = m.pick(7) - 3; step != 0; step += step > 0 ? -1 : 1)
            v = std::nextafter(v, step > 0 ? INFINITY : -INFINITY);
        return v;
    };
    std::vector<AxialLine> lines;
    for (int k = 0; k < 700; ++k) {
        const float x = float(m.uniform(-4000, 4000)), y = float(m.uniform(-4000, 4000));
        const float far = float(m.uniform(-9000, 9000));
        AxialLine base;
        switch (m.pick(3)) {
        case 0:
            base = {far, y, x, y}; // level
            break;
        case 1:
            base = {x, far, x, y}; // upright
            break;
        default:
            base = {far, float(m.uniform(-9000, 9000)), x, y};
        }
        lines.push_back(base);
        const float px = nudge(base.x2), py = nudge(base.y2);
        const float dx = float(m.uniform(-3000, 3000)), dy = float(m.uniform(-3000, 3000));
        switch (m.pick(3)) {
        case 0:
            lines.push_back({px, py, px + dx, py + dy}); // leaves from beside the end
            break;
        case 1:
            lines.push_back({px - dx, py - dy, px + dx, py + dy}); // passes beside the end
            break;
        default:
            lines.push_back({px, py - std::fabs(dy), px, py + std::fabs(dy)}); // upright, beside the end
        }
    }
    return lines;
}

// A street map with lines far outside: near and beyond the size where the float
// test's d overflows and the double test decides, the largest floats,
// infinities, and a few lines of subnormal size.
std::vector<AxialLine> farOutside(unsigned seed)
{
    Maker m(seed);
    std::vector<AxialLine> lines = generateStreetMap(1200, seed);
    const float inf = std::numeric_limits<float>::infinity();
    const float big = std::numeric_limits<float>::max();
    const float extreme[] = {1e30f, -1e30f, 3e19f, -2e19f, 0x1p60f, 1.2e18f, 1e17f, big, -big};
    for (int k = 0; k < 120; ++k) {
        const float a = extreme[m.pick(9)], b = extreme[m.pick(9)];
        AxialLine l;
        switch (m.pick(6)) {
        case 0:
            l = {a, float(m.uniform(0, 20000)), b, float(m.uniform(0, 20000))};
            break;
        case 1:
            l = {float(m.uniform(0, 20000)), a, float(m.uniform(0, 20000)), b};
            break;
        case 2:
            l = {a, b, -b, a};
            break;
        case 3:
            l = {a, a, float(m.uniform(0, 20000)), float(m.uniform(0, 20000))};
            break;
        case 4:
            l = {m.pick(2) ? inf : -inf, float(m.uniform(0, 20000)), 500, 500};
            break;
        default:
            l = {float(m.uniform(-1, 1) * 1e-40), float(m.uniform(-1, 1) * 1e-40), float(m.uniform(-1, 1) * 1e-39),
                 float(m.uniform(-1, 1) * 1e-39)};
        }
        lines.insert(lines.begin() + m.pick(int(lines.size())), l);
    }
    return lines;
}

// Many lines through one point, in every direction, plus a few through their
// ends.
std::vector<AxialLine> star(unsigned seed)
{
    Maker m(seed);
    std::vector<AxialLine> lines;
    for (int k = 0; k < 150; ++k) {
        const double a = m.uniform(0, 6.283185307179586), r1 = m.uniform(10, 3000), r2 = m.uniform(10, 3000);
        lines.push_back({float(5000 + r1 * std::cos(a)), float(5000 + r1 * std::sin(a)), float(5000 - r2 * std::cos(a)),
                         float(5000 - r2 * std::sin(a))});
        if (k % 10 == 0)
            lines.push_back({5000, 5000, float(5000 + r1), 5000});
    }
    return lines;
}

struct FloatMap {
    const char *name;
    std::function<std::vector<AxialLine>()> make;
};

void PrintTo(const FloatMap &map, std::ostream *os)
{
    *os << map.name;
}

class FindJunctions : public testing::TestWithParam<FloatMap>
{
};

TEST_P(FindJunctions, GivesWhatEveryPairGives)
{
    const std::vector<AxialLine> lines = GetParam().make();
    const std::vector<Junction> want = everyPairFloat(lines);
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(sameJunctions(findJunctions(lines), want));
}

INSTANTIATE_TEST_SUITE_P(Maps, FindJunctions,
                         testing::Values(FloatMap{"StreetMap", [] { return generateStreetMap(2000, 7); }},
                                         FloatMap{"Scattered", [] { return scattered(1); }},
                                         FloatMap{"NearlyTouchingSmall", [] { return nearlyTouching(2, 3000.0f); }},
                                         FloatMap{"NearlyTouchingLarge", [] { return nearlyTouching(3, 3e7f); }},
                                         FloatMap{"NearlyTouchingTiny", [] { return nearlyTouching(4, 1e-15f); }},
                                         FloatMap{"EndsOffByAFloat", [] { return endsOffByAFloat(13); }},
                                         FloatMap{"FarOutside", [] { return farOutside(5); }},
                                         FloatMap{"Star", [] { return star(6); }},
                                         FloatMap{"AllOnOneRow",
                                                  [] {
                                                      std::vector<AxialLine> l = scattered(8);
                                                      for (AxialLine &a : l) {
                                                          a.y1 = 100;
                                                          a.y2 = a.x1 < a.x2 ? 100 : 101;
                                                      }
                                                      return l;
                                                  }}),
                         [](const testing::TestParamInfo<FloatMap> &info) { return std::string(info.param.name); });

std::vector<PreciseLine> toPrecise(const std::vector<AxialLine> &lines, double nudge)
{
    std::vector<PreciseLine> out;
    out.reserve(lines.size());
    for (const AxialLine &l : lines)
        out.push_back({l.x1 + nudge, l.y1, l.x2, l.y2 - nudge});
    return out;
}

// Six-decimal coordinates like maps from other tools, with ends that land on
// other lines up to that rounding, and lines far outside for double.
std::vector<PreciseLine> preciseExtremes(unsigned seed)
{
    Maker m(seed);
    auto decimals = [](double v) { return std::round(v * 1e6) / 1e6; };
    std::vector<PreciseLine> lines;
    for (int k = 0; k < 700; ++k) {
        const double x = decimals(m.uniform(0, 3000)), y = decimals(m.uniform(0, 3000));
        const PreciseLine base{x, y, decimals(x + m.uniform(-300, 300)), decimals(y + m.uniform(-300, 300))};
        lines.push_back(base);
        const double t = m.uniform(0, 1);
        const double px = decimals(base.x1 + t * (base.x2 - base.x1));
        const double py = decimals(base.y1 + t * (base.y2 - base.y1));
        lines.push_back({px, py, decimals(px + m.uniform(-300, 300)), decimals(py + m.uniform(-300, 300))});
        if (k % 7 == 0) // a second piece further along the same street
            lines.push_back({decimals(base.x1 + 2 * (base.x2 - base.x1)), decimals(base.y1 + 2 * (base.y2 - base.y1)),
                             decimals(base.x1 + 3 * (base.x2 - base.x1)), decimals(base.y1 + 3 * (base.y2 - base.y1))});
    }
    const double inf = std::numeric_limits<double>::infinity();
    const double extreme[] = {1e300, -1e300, 0x1p500, 0x1p501, 1e150, 1e-300, 1e-120, -0x1p-401, 1e308};
    for (int k = 0; k < 80; ++k) {
        const double a = extreme[m.pick(9)], b = extreme[m.pick(9)];
        PreciseLine l;
        switch (m.pick(4)) {
        case 0:
            l = {a, m.uniform(0, 3000), b, m.uniform(0, 3000)};
            break;
        case 1:
            l = {a, b, -b, a};
            break;
        case 2:
            l = {a * 1e-3, a * 2e-3, m.uniform(0, 3000), m.uniform(0, 3000)};
            break;
        default:
            l = {inf, m.uniform(0, 3000), 500, 500};
        }
        lines.insert(lines.begin() + m.pick(int(lines.size())), l);
    }
    return lines;
}

struct PreciseMap {
    const char *name;
    std::function<std::vector<PreciseLine>()> make;
};

void PrintTo(const PreciseMap &map, std::ostream *os)
{
    *os << map.name;
}

class FindJunctionsPrecise : public testing::TestWithParam<PreciseMap>
{
};

TEST_P(FindJunctionsPrecise, GivesWhatEveryPairGives)
{
    const std::vector<PreciseLine> lines = GetParam().make();
    const std::vector<Junction> want = everyPairDouble(lines);
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(sameJunctions(findJunctionsPrecise(lines), want));
}

INSTANTIATE_TEST_SUITE_P(Maps, FindJunctionsPrecise,
                         testing::Values(PreciseMap{"StreetMap",
                                                    [] { return toPrecise(generateStreetMap(2000, 9), 0.123456); }},
                                         PreciseMap{"Scattered", [] { return toPrecise(scattered(10), 0.0); }},
                                         PreciseMap{"Star", [] { return toPrecise(star(11), 1e-7); }},
                                         PreciseMap{"SixDecimalsAndFarOutside", [] { return preciseExtremes(12); }}),
                         [](const testing::TestParamInfo<PreciseMap> &info) { return std::string(info.param.name); });

TEST(FindJunctions, FewOrNoLinesGiveNoJunctions)
{
    EXPECT_TRUE(findJunctions({}).empty());
    const AxialLine one[] = {{0, 0, 100, 100}};
    EXPECT_TRUE(findJunctions(one).empty());
    const AxialLine points[] = {{5, 5, 5, 5}, {5, 5, 5, 5}};
    EXPECT_TRUE(findJunctions(points).empty());
    EXPECT_TRUE(findJunctionsPrecise({}).empty());
}

TEST(FindJunctions, NumbersInPairOrderWithTheLowerLineFirst)
{
    // Drawn so that the crossings come in a different order along the map than
    // in pair order.
    const AxialLine lines[] = {
        {0, 3000, 4000, 3000}, // 1
        {3000, 0, 3000, 4000}, // 2
        {0, 1000, 4000, 1000}, // 3
        {1000, 0, 1000, 4000}, // 4
    };
    const std::vector<Junction> want = {{1, 2, 3000, 3000}, {1, 4, 1000, 3000}, {2, 3, 3000, 1000}, {3, 4, 1000, 1000}};
    EXPECT_EQ(findJunctions(lines), want);
}

TEST(FindJunctions, LinesFarOutsideLeaveTheRestAlone)
{
    // Too many lines for the pair-by-pair loop: the bulk is checked against the
    // index without the outliers, the outliers pair by pair.
    const std::vector<AxialLine> bulk = generateStreetMap(30000, 3);
    const AxialLine outliers[] = {
        {-1e17f, -1e17f, 1e17f, 1e17f}, {1e30f, 0, 1e30f, 5000},     {0, 1e30f, -1e30f, 0},
        {0, 1e12f, 1e12f, 0},           {-5e18f, 3000, 5e18f, 3000}, {2e19f, 2e19f, -2e19f, -2e19f},
    };
    std::vector<AxialLine> lines = bulk;
    lines.insert(lines.end(), std::begin(outliers), std::end(outliers));

    std::vector<Junction> want = findJunctions(bulk);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t j = std::max(i + 1, bulk.size()); j < lines.size(); ++j) {
            if (const auto c = crossFloat32(lines[i], lines[j]))
                want.push_back({static_cast<int>(i + 1), static_cast<int>(j + 1), c->x, c->y});
        }
    }
    std::stable_sort(want.begin(), want.end(), [](const Junction &a, const Junction &b) {
        return std::tie(a.firstLine, a.secondLine) < std::tie(b.firstLine, b.secondLine);
    });
    EXPECT_GT(want.size(), findJunctions(bulk).size()) << "the outliers meet some lines";
    EXPECT_TRUE(sameJunctions(findJunctions(lines), want));
}

TEST(FindJunctions, FarLevelAndUprightLinesMeetWhereTheyCross)
{
    // Streets running off the map both ways, their ends at 1e30 or near the
    // largest float: every pair of them overflows the float test. Each level
    // line meets each upright one exactly at the crossing, and no two level or
    // two upright lines meet.
    const float ends[] = {1e30f, 3.4e38f, 2e19f};
    std::vector<AxialLine> lines;
    for (int k = 0; k < 12; ++k) // level
        lines.push_back({-ends[k % 3], float(700 * k), ends[(k + 1) % 3], float(700 * k)});
    for (int k = 0; k < 12; ++k) // upright
        lines.push_back({float(900 * k - 300), ends[k % 3], float(900 * k - 300), -ends[(k + 2) % 3]});

    std::vector<Junction> want;
    for (int level = 0; level < 12; ++level) {
        for (int upright = 0; upright < 12; ++upright)
            want.push_back({level + 1, 13 + upright, lines[12 + upright].x1, lines[level].y1});
    }
    EXPECT_TRUE(sameJunctions(everyPairFloat(lines), want));
    EXPECT_TRUE(sameJunctions(findJunctions(lines), want));
}

// Copies of a few lines, reversed copies and parallel lines, near the map and far
// outside it: the groups of lines that cannot meet are skipped, and every pair
// that can meet is found exactly as the pair-by-pair loop finds it.
TEST(FindJunctions, CopiesAndParallelLinesAsEveryPairFindsThem)
{
    std::mt19937 random(21);
    const AxialLine originals[] = {
        {0, 1000, 4000, 1000},          {2000, 0, 2000, 3000},     {0, 0, 3000, 3000},
        {300, 2900, 3300, -100},        {1e20f, 500, -1e20f, 500}, {1500, 1e20f, 1500, -1e20f},
        {0.1f, 0.2f, 3000.3f, 2999.7f},
    };
    std::vector<AxialLine> lines;
    for (int k = 0; k < 700; ++k) {
        AxialLine l = originals[random() % std::size(originals)];
        switch (random() % 4) {
        case 0: // reversed
            l = {l.x2, l.y2, l.x1, l.y1};
            break;
        case 1: { // moved parallel by whole twips
            const float dx = float(int(random() % 600) - 300), dy = float(int(random() % 600) - 300);
            l = {l.x1 + dx, l.y1 + dy, l.x2 + dx, l.y2 + dy};
            break;
        }
        default: // an exact copy
            break;
        }
        lines.push_back(l);
    }
    const std::vector<Junction> want = everyPairFloat(lines);
    EXPECT_GT(want.size(), 10000u);
    EXPECT_TRUE(sameJunctions(findJunctions(lines), want));

    std::vector<PreciseLine> precise;
    for (const AxialLine &l : lines)
        precise.push_back({l.x1 * 1.0000001, l.y1 * 1.0, l.x2 * 1.0000001, l.y2 * 1.0});
    EXPECT_TRUE(sameJunctions(findJunctionsPrecise(precise), everyPairDouble(precise)));
}

// Fifty thousand copies of one line, in the map and far outside it, each crossed
// by one other line: a test per pair of copies would take minutes; skipping
// them takes a moment.
TEST(FindJunctions, ManyCopiesOfOneLineTakeNoPairTests)
{
    for (const AxialLine copy : {AxialLine{0, 1000, 4000, 1000}, AxialLine{-1e20f, 1000, 1e20f, 1000}}) {
        std::vector<AxialLine> lines(50000, copy);
        const AxialLine crossing = {2000, 0, 2000, 3000};
        lines.push_back(crossing);
        const auto began = std::chrono::steady_clock::now();
        const std::vector<Junction> found = findJunctions(lines);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        ASSERT_EQ(found.size(), 50000u) << copy.x1;
        const auto point = crossFloat32(copy, crossing);
        ASSERT_TRUE(point);
        EXPECT_EQ(found[49999], (Junction{50000, 50001, point->x, point->y})) << copy.x1;
        EXPECT_LT(seconds, 10.0) << copy.x1;
    }
}

TEST(FindJunctions, ProgressRunsUpToTheLineCount)
{
    const std::vector<AxialLine> lines = generateStreetMap(5000, 4);
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    const std::vector<Junction> found =
        findJunctions(lines, [&](std::size_t done, std::size_t total) { calls.emplace_back(done, total); });
    EXPECT_EQ(found, findJunctions(lines));
    ASSERT_GE(calls.size(), 10u);
    EXPECT_LE(calls.size(), 1000u);
    for (std::size_t k = 0; k < calls.size(); ++k) {
        EXPECT_EQ(calls[k].second, lines.size());
        if (k > 0) {
            EXPECT_GE(calls[k].first, calls[k - 1].first);
        }
    }
    EXPECT_EQ(calls.back().first, lines.size());
}

} // namespace
} // namespace vesk
