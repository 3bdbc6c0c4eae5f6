// The field's measures on several families of maps: the real Barnsbury maps (from
// the shared folder of real maps, skipped without it), generated street maps,
// grids, and lines strewn at random over a square, mostly near the two axes.
// Each family runs radius n alone (the depth engine's batches), radius n and 3
// with choice with ties shared (one search per source), and with depthmapX's
// one-path choice.

#include "analysis/axial_measures.h"
#include "analysis/batch_runner.h"
#include "geometry/junction_finder.h"
#include "io/line_reader.h"
#include "random_junction_maps.h"

#ifdef VESK_BENCH_STREET_MAPS
#if __has_include("street_map_generator.h")
#include "map_families.h"
#include "street_map_generator.h"
#else
#include "mapgen/map_families.h"
#include "mapgen/street_map_generator.h"
#endif
#endif

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

namespace vesk {
namespace {

// Times axialMeasures on maps from several sources, under up to three settings. A source function
// builds its Map on first request, keeps it in a static std::map and returns a const reference, so
// repeated calls of a benchmark reuse it and generation or reading stays out of the time. The
// benchmark functions turn their arguments into a map and a Run, and measure() turns the Run into
// options, runs the loop and sets the counters. A Map that could not be read carries a message in
// missing, which measure() reports instead of timing anything.
struct Map {
    std::vector<PreciseLine> lines;
    std::vector<Junction> junctions;
    std::string missing; // why the map could not be had
};

// Keeps the order, so line i here is line i of the list given to findJunctions. The lines and
// junctions of a Map must describe the same list.
std::vector<PreciseLine> precise(const std::vector<AxialLine> &lines)
{
    std::vector<PreciseLine> out;
    for (const AxialLine &l : lines)
        out.push_back(PreciseLine{l.x1, l.y1, l.x2, l.y2});
    return out;
}

const Map &realMap(const std::string &name)
{
    static std::map<std::string, Map> maps;
    auto found = maps.find(name);
    if (found == maps.end()) {
        Map map;
        const char *set = std::getenv("VESK_PEERS_DIR");
        // An unset variable and one set to empty text both fall back to the default folder;
        // testing the pointer first keeps *set from reading through null.
        const std::filesystem::path folder = set && *set ? set : VESK_DEFAULT_PEERS_DIR;
        const LineReadResult read = readLinesFile((folder / name).string());
        if (read) {
            map.lines = *read;
            map.junctions = findJunctionsPrecise(*read);
        } else {
            map.missing = read.error() + " (set VESK_PEERS_DIR to the folder of the real maps)";
        }
        // A failed read is stored as well, so a missing file is tried once per name and later runs
        // get the same message.
        found = maps.emplace(name, std::move(map)).first;
    }
    return found->second;
}

// Lines at random over a square: nine in ten within a few degrees of one of the
// axes, lengths spread over two orders of magnitude, the square sized for about
// three junctions per line.
const Map &strewnMap(std::int64_t count)
{
    static std::map<std::int64_t, Map> maps;
    auto found = maps.find(count);
    if (found == maps.end()) {
        // Seeded with the line count, so a given build strews the same map for a size on each run
        // and timings can be compared.
        std::mt19937 rng(static_cast<unsigned>(count));
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // The side grows with the root of the count, which holds the area per line at 38 x 38 =
        // 1,444 square units: 10,000 lines get a side of 3,800. More lines therefore do not make
        // the map denser.
        const double side = 38.0 * std::sqrt(static_cast<double>(count));
        std::vector<AxialLine> lines;
        for (std::int64_t i = 0; i < count; ++i) {
            // Spread evenly over the logarithm: a draw of 0 gives 5, 0.5 gives 50, and draws near
            // 1 approach 500, so half the lines are shorter than 50.
            const double length = 5.0 * std::pow(100.0, unit(rng));
            // The first draw picks the kind of line. Near an axis, a second draw chooses 0 or a
            // right angle and a third adds up to 0.05 radians either way, about 3 degrees. The
            // rest take an angle from half a turn, which covers every slope.
            double angle =
                unit(rng) < 0.9 ? (unit(rng) < 0.5 ? 0.0 : M_PI / 2) + (unit(rng) - 0.5) * 0.1 : unit(rng) * M_PI;
            const double x = unit(rng) * side, y = unit(rng) * side;
            // The start lies in the square, but the end may reach beyond it, as nothing is
            // clipped.
            lines.push_back(AxialLine{static_cast<float>(x), static_cast<float>(y),
                                      static_cast<float>(x + length * std::cos(angle)),
                                      static_cast<float>(y + length * std::sin(angle))});
        }
        Map map;
        map.lines = precise(lines);
        map.junctions = findJunctions(lines);
        found = maps.emplace(count, std::move(map)).first;
    }
    return found->second;
}

const Map &gridMap(std::int64_t side)
{
    static std::map<std::int64_t, Map> maps;
    auto found = maps.find(side);
    if (found == maps.end()) {
        const testmaps::JunctionMap grid = testmaps::gridMap(static_cast<int>(side), static_cast<int>(side));
        Map map;
        // The grid comes as a junction table with a line count, so these lines are default entries
        // that supply the right number but no grid coordinates.
        map.lines.resize(static_cast<std::size_t>(grid.lineCount));
        map.junctions = grid.junctions;
        found = maps.emplace(side, std::move(map)).first;
    }
    return found->second;
}

#ifdef VESK_BENCH_STREET_MAPS
const Map &streetMap(std::int64_t count)
{
    static std::map<std::int64_t, Map> maps;
    auto found = maps.find(count);
    if (found == maps.end()) {
        const std::vector<AxialLine> lines = generateStreetMap(static_cast<std::size_t>(count));
        Map map;
        map.lines = precise(lines);
        map.junctions = findJunctions(lines);
        found = maps.emplace(count, std::move(map)).first;
    }
    return found->second;
}
#endif

// The benchmarks cast their arguments 0, 1 and 2 to these values, so the order here is tied to the
// registrations below.
enum Run { RadiusN, WithSharedChoice, WithOnePathChoice };

void measure(benchmark::State &state, const Map &map, Run run)
{
    // Returning here leaves the loop and the counters out, so a run without its map shows the
    // message and no figures for an empty map.
    if (!map.missing.empty()) {
        state.SkipWithError(map.missing.c_str());
        return;
    }
    MeasureOptions options;
    if (run != RadiusN)
        options.radii = {3};
    // The last branch takes whatever is neither of the first two: argument 0 gives None, 1 gives
    // SharedTies and 2 gives OneRandomPath.
    options.choice = run == RadiusN            ? ChoiceRule::None
                     : run == WithSharedChoice ? ChoiceRule::SharedTies
                                               : ChoiceRule::OneRandomPath;
    for (auto _ : state)
        benchmark::DoNotOptimize(axialMeasures(map.lines, map.junctions, options));
    state.counters["lines"] = static_cast<double>(map.lines.size());
    state.counters["junctions"] = static_cast<double>(map.junctions.size());
    state.counters["cores"] = coresToRunOn();
}

void BM_MeasuresBarnsbury1100(benchmark::State &state)
{
    measure(state, realMap("barnsbury-1100.txt"), static_cast<Run>(state.range(0)));
}
// DenseRange includes both ends, so this registers three runs, one per value of Run.
BENCHMARK(BM_MeasuresBarnsbury1100)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_MeasuresBarnsbury7987(benchmark::State &state)
{
    measure(state, realMap("barnsbury-7987.txt"), static_cast<Run>(state.range(0)));
}
BENCHMARK(BM_MeasuresBarnsbury7987)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_MeasuresGrid(benchmark::State &state)
{
    measure(state, gridMap(state.range(0)), static_cast<Run>(state.range(1)));
}
// Four runs, two sides by two settings; the first argument is the side of the grid, not a number
// of lines.
BENCHMARK(BM_MeasuresGrid)->ArgsProduct({{50, 500}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_MeasuresStrewn(benchmark::State &state)
{
    measure(state, strewnMap(state.range(0)), static_cast<Run>(state.range(1)));
}
BENCHMARK(BM_MeasuresStrewn)->ArgsProduct({{10000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
// The large map runs a single pass and leaves out setting 2, the one-path choice.
BENCHMARK(BM_MeasuresStrewn)->ArgsProduct({{100000}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef VESK_BENCH_STREET_MAPS
void BM_MeasuresStreets(benchmark::State &state)
{
    measure(state, streetMap(state.range(0)), static_cast<Run>(state.range(1)));
}
BENCHMARK(BM_MeasuresStreets)->ArgsProduct({{10000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasuresStreets)->ArgsProduct({{100000}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond);

// The generator's families at 8,000 lines, the size of the large real map:
// arguments family (0 town, 1 grid, 2 organic, 3 random) and run.
const Map &familyMap(std::int64_t family, std::int64_t count)
{
    static std::map<std::pair<std::int64_t, std::int64_t>, Map> maps;
    auto found = maps.find({family, count});
    if (found == maps.end()) {
        const std::vector<AxialLine> lines =
            generateMap(static_cast<MapFamily>(family), static_cast<std::size_t>(count));
        Map map;
        map.lines = precise(lines);
        map.junctions = findJunctions(lines);
        found = maps.emplace(std::pair{family, count}, std::move(map)).first;
    }
    return found->second;
}

void BM_MeasuresFamily(benchmark::State &state)
{
    const char *const names[] = {"town", "grid", "organic", "random"};
    state.SetLabel(names[state.range(0)]);
    // The size is fixed here, so the second argument is the Run and not a line count.
    measure(state, familyMap(state.range(0), 8000), static_cast<Run>(state.range(1)));
}
BENCHMARK(BM_MeasuresFamily)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
#endif

} // namespace
} // namespace vesk
