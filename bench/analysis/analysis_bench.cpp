// Both analyses from the junction table to the normalised values, on the 23 x 23
// grid, on generated street maps from 500 to 200,000 lines and on each family of
// generated maps (town, grid, organic, random) at 10,000 and 100,000 lines;
// beside them the plain one-source search and, for scale, the matrix products on
// 500 lines.

#include "analysis/accessibility.h"
#include "analysis/accessibility_analysis.h"
#include "analysis/batch_runner.h"
#include "analysis/depth_engine.h"
#include "matrix_depth_oracle.h"
#include "plain_depth_engine.h"
#include "random_junction_maps.h"

#ifdef VESK_BENCH_STREET_MAPS
#include "geometry/junction_finder.h"
#include "mapgen/map_families.h"
#include "mapgen/street_map_generator.h"
#endif

#include <benchmark/benchmark.h>

#include <map>

namespace vesk {
namespace {

using testmaps::JunctionMap;

// Times the analyses on junction maps that are built before the timed loop and kept in
// function-local statics, so the library can call a benchmark again with more iterations without
// building its map anew. A benchmark fetches its map by const reference, does its work once per
// pass of the state loop, and then hands state and map to setCounters. Benchmarks that ask for the
// same map share one stored copy. The street and family maps, and what is timed on them, exist
// only where VESK_BENCH_STREET_MAPS is defined.
const JunctionMap &grid23()
{
    static const JunctionMap map = testmaps::gridMap(23, 23);
    return map;
}

// Called after the loop, so its own cost stays out of the time. The counters are plain values
// without a rate flag, so they are reported as set, whatever the iteration count.
void setCounters(benchmark::State &state, const JunctionMap &map)
{
    state.counters["lines"] = map.lineCount;
    state.counters["junctions"] = static_cast<double>(map.junctions.size());
    state.counters["cores"] = coresToRunOn();
}

// The caller passes a finished map; building one inside the loop would count towards the time.
// DoNotOptimize keeps the compiler from dropping an analysis whose result is not used.
void axialOn(benchmark::State &state, const JunctionMap &map)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(analyseAxialLines(map.lineCount, map.junctions));
    setCounters(state, map);
}

void junctionsOn(benchmark::State &state, const JunctionMap &map)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(analyseJunctions(map.lineCount, map.junctions));
    setCounters(state, map);
}

void BM_AxialGrid23(benchmark::State &state)
{
    axialOn(state, grid23());
}
BENCHMARK(BM_AxialGrid23)->Unit(benchmark::kMillisecond);

void BM_JunctionsGrid23(benchmark::State &state)
{
    junctionsOn(state, grid23());
}
BENCHMARK(BM_JunctionsGrid23)->Unit(benchmark::kMillisecond);

#ifdef VESK_BENCH_STREET_MAPS

// Generated once per size and kept for the whole run.
const JunctionMap &streetMap(std::int64_t lines)
{
    // References to the elements of a std::map stay valid when others are inserted, so a map
    // handed out for 500 lines survives the adding of 10,000. A container that moves its elements
    // would break the callers' references.
    static std::map<std::int64_t, JunctionMap> maps;
    auto found = maps.find(lines);
    if (found == maps.end()) {
        const std::vector<AxialLine> drawn = generateStreetMap(static_cast<std::size_t>(lines));
        JunctionMap map;
        // Counted from the lines drawn, not from the size asked for, so the count agrees with the
        // list that findJunctions works on.
        map.lineCount = static_cast<int>(drawn.size());
        map.junctions = findJunctions(drawn);
        // emplace returns an iterator and a flag; the iterator makes found point at the new entry,
        // so both paths end in the same return.
        found = maps.emplace(lines, std::move(map)).first;
    }
    return found->second;
}

// One pass runs the two analyses one after the other, so the reported time is their sum.
void BM_BothAnalyses(benchmark::State &state)
{
    const JunctionMap &map = streetMap(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(analyseAxialLines(map.lineCount, map.junctions));
        benchmark::DoNotOptimize(analyseJunctions(map.lineCount, map.junctions));
    }
    setCounters(state, map);
}
BENCHMARK(BM_BothAnalyses)->Arg(500)->Unit(benchmark::kMillisecond);

// The same on one core, as a window would see it on a single-core machine.
void BM_BothAnalysesOneThread(benchmark::State &state)
{
    const JunctionMap &map = streetMap(state.range(0));
    const DepthEngineOptions oneThread{1, 64};
    for (auto _ : state) {
        // The depth calls take the options directly, so the steps are written out here: total
        // depths, then raw accessibility, then normalised values. Normalising stays inside the
        // loop and is part of the time.
        const auto axial = axialTotalDepths(oneThread, map.lineCount, map.junctions);
        benchmark::DoNotOptimize(normaliseAccessibility(rawAccessibility(axial)));
        const auto junctions = junctionTotalDepths(oneThread, map.lineCount, map.junctions);
        benchmark::DoNotOptimize(normaliseAccessibility(rawAccessibility(junctions)));
    }
    setCounters(state, map);
}
BENCHMARK(BM_BothAnalysesOneThread)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_AxialAnalysis(benchmark::State &state)
{
    axialOn(state, streetMap(state.range(0)));
}
BENCHMARK(BM_AxialAnalysis)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);
// A fixed count of one pass keeps the library from repeating these large sizes to fill its minimum
// time; the smaller sizes above leave the count to the library.
BENCHMARK(BM_AxialAnalysis)->Arg(100000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_JunctionAnalysis(benchmark::State &state)
{
    junctionsOn(state, streetMap(state.range(0)));
}
BENCHMARK(BM_JunctionAnalysis)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JunctionAnalysis)->Arg(100000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Generated once per family and size and kept for the whole run.
const JunctionMap &familyMap(std::int64_t family, std::int64_t lines)
{
    // The key holds family and size together, so a town and a grid of 10,000 lines are separate
    // entries.
    static std::map<std::pair<std::int64_t, std::int64_t>, JunctionMap> maps;
    auto found = maps.find({family, lines});
    if (found == maps.end()) {
        // The cast checks nothing: the numbers in the registrations must match the values of
        // MapFamily, and the order of FamilyNames must follow them too.
        const std::vector<AxialLine> drawn =
            generateMap(static_cast<MapFamily>(family), static_cast<std::size_t>(lines));
        JunctionMap map;
        map.lineCount = static_cast<int>(drawn.size());
        map.junctions = findJunctions(drawn);
        found = maps.emplace(std::pair{family, lines}, std::move(map)).first;
    }
    return found->second;
}

// Indexed by the family argument without a range check, so a new family number in a registration
// needs its name here first.
const char *const FamilyNames[] = {"town", "grid", "organic", "random"};

// Arguments: family (0 town, 1 grid, 2 organic, 3 random), lines.
void BM_AxialFamily(benchmark::State &state)
{
    state.SetLabel(FamilyNames[state.range(0)]);
    axialOn(state, familyMap(state.range(0), state.range(1)));
}
// ArgsProduct registers one run per combination, here 4 x 1 = 4. The first has range(0) = 0 and
// range(1) = 10000 and carries the label "town".
BENCHMARK(BM_AxialFamily)->ArgsProduct({{0, 1, 2, 3}, {10000}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AxialFamily)->ArgsProduct({{0, 1, 2, 3}, {100000}})->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_JunctionFamily(benchmark::State &state)
{
    state.SetLabel(FamilyNames[state.range(0)]);
    junctionsOn(state, familyMap(state.range(0), state.range(1)));
}
BENCHMARK(BM_JunctionFamily)->ArgsProduct({{0, 1, 2, 3}, {10000}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JunctionFamily)->ArgsProduct({{0, 1, 2, 3}, {100000}})->Iterations(1)->Unit(benchmark::kMillisecond);

// The one-source-at-a-time search that the engine replaces.
void BM_PlainAxial(benchmark::State &state)
{
    // The engine is constructed within the loop, so the time covers its setup from the junctions
    // as well as the search.
    const JunctionMap &map = streetMap(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainDepthEngine(map.lineCount, map.junctions).axialTotals());
    setCounters(state, map);
}
BENCHMARK(BM_PlainAxial)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PlainJunctions(benchmark::State &state)
{
    const JunctionMap &map = streetMap(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainDepthEngine(map.lineCount, map.junctions).junctionTotals());
    setCounters(state, map);
}
BENCHMARK(BM_PlainJunctions)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);

// The repeated matrix products on 500 lines: n - 1 products of 500 x 500 matrices.
void BM_MatrixProductsAxial(benchmark::State &state)
{
    // Both the depths and their totals are computed in the loop, so the work ends at total depths,
    // like the plain search, without normalising.
    const JunctionMap &map = streetMap(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(oracle::totals(oracle::axialDepths(map.lineCount, map.junctions)));
    setCounters(state, map);
}
BENCHMARK(BM_MatrixProductsAxial)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

#endif

} // namespace
} // namespace vesk
