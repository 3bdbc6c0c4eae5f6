// Angular segment analysis: Barnsbury-1100 as depthmapX's check runs it (from the
// shared folder of real maps, skipped without it), side by side with the plain search;
// generated towns of every family cut into segments, with choice and without (radius
// n searched from many segments at once); and road-centre lines (a town's
// segments read back as a street network) up to a million segments at a local radius.

#include "analysis/batch_runner.h"
#include "analysis/segment_measures.h"
#include "geometry/junction_finder.h"
#include "geometry/segment_map.h"
#include "io/line_reader.h"
#include "mapgen/map_families.h"
#include "plain_segment_measures.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace vesk {
namespace {

struct Segments {
    SegmentMap map;
    std::string missing;
};

const Segments &barnsbury1100()
{
    static const Segments made = [] {
        Segments s;
        const char *set = std::getenv("VESK_PEERS_DIR");
        const std::filesystem::path folder = set && *set ? set : VESK_DEFAULT_PEERS_DIR;
        const LineReadResult read = readLinesFile((folder / "barnsbury-1100.txt").string());
        if (!read)
            s.missing = read.error() + " (set VESK_PEERS_DIR to the folder of the real maps)";
        else
            s.map = segmentsOfAxialMap(*read, findJunctionsPrecise(*read));
        return s;
    }();
    return made;
}

std::vector<PreciseLine> generated(MapFamily family, std::int64_t lines)
{
    std::vector<PreciseLine> out;
    for (const AxialLine &l : generateMap(family, static_cast<std::size_t>(lines)))
        out.push_back({l.x1, l.y1, l.x2, l.y2});
    return out;
}

// An axial map of the family cut into segments; road-centre lines: the same
// segments read back as a street network, joined at their shared ends.
const SegmentMap &familyMap(MapFamily family, std::int64_t lines, bool roadCentreLines)
{
    static std::map<std::tuple<int, std::int64_t, bool>, SegmentMap> maps;
    const auto key = std::make_tuple(static_cast<int>(family), lines, roadCentreLines);
    auto found = maps.find(key);
    if (found == maps.end()) {
        const std::vector<PreciseLine> axial = generated(family, lines);
        SegmentMap map = segmentsOfAxialMap(axial, findJunctionsPrecise(axial));
        if (roadCentreLines)
            map = segmentsOfRoadCentreLines(map.segments);
        found = maps.emplace(key, std::move(map)).first;
    }
    return found->second;
}

void run(benchmark::State &state, const SegmentMap &map, const SegmentMeasureOptions &options, bool plain = false)
{
    for (auto _ : state) {
        if (plain)
            benchmark::DoNotOptimize(plainSegmentMeasures(map, options));
        else
            benchmark::DoNotOptimize(segmentMeasures(map, options));
    }
    state.counters["segments"] = static_cast<double>(map.size());
    state.counters["cores"] = coresToRunOn();
}

// depthmapX's check: tulip 1024, metric radii n, 400 and 1200, choice. Arg 1: the
// plain search, one segment and radius at a time, on one core.
void BM_SegmentsBarnsbury1100(benchmark::State &state)
{
    const Segments &s = barnsbury1100();
    if (!s.missing.empty()) {
        state.SkipWithError(s.missing.c_str());
        return;
    }
    SegmentMeasureOptions options;
    options.radii = {SegmentRadiusN, 400, 1200};
    options.choice = true;
    run(state, s.map, options, state.range(0) == 1);
}
BENCHMARK(BM_SegmentsBarnsbury1100)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SegmentsBarnsbury1100)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Generated towns in twips (a block is some 1,500 twips): radius n and a local metric
// radius of 12,000 twips, with choice. Args: family, lines.
void BM_SegmentsFamily(benchmark::State &state)
{
    SegmentMeasureOptions options;
    options.radii = {SegmentRadiusN, 12000};
    options.choice = true;
    run(state, familyMap(static_cast<MapFamily>(state.range(0)), state.range(1), false), options);
}
BENCHMARK(BM_SegmentsFamily)->ArgsProduct({{0, 1, 2, 3}, {2000}})->Unit(benchmark::kMillisecond)->UseRealTime();

// Radius n without choice, where depths alone decide the measures and 64 segments are
// searched from at once. Args: family, lines (20,000 lines give about 100,000 segments).
void BM_SegmentDepthsFamily(benchmark::State &state)
{
    run(state, familyMap(static_cast<MapFamily>(state.range(0)), state.range(1), false), SegmentMeasureOptions{});
}
BENCHMARK(BM_SegmentDepthsFamily)->ArgsProduct({{0, 1, 2, 3}, {2000}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SegmentDepthsFamily)
    ->ArgsProduct({{0, 1, 2, 3}, {20000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A local radius only, where each search stops at its radius: the cost grows with the
// map, not with its square. Args: lines of the town whose segments make the road-centre
// lines (200,000 lines give about a million segments), radius in twips.
void BM_RoadCentreLinesLocal(benchmark::State &state)
{
    SegmentMeasureOptions options;
    options.radii = {static_cast<double>(state.range(1))};
    options.choice = true;
    run(state, familyMap(MapFamily::Town, state.range(0), true), options);
}
BENCHMARK(BM_RoadCentreLinesLocal)->ArgsProduct({{20000}, {12000}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoadCentreLinesLocal)
    ->ArgsProduct({{200000}, {12000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Radius n over a whole town of road-centre lines. Arg: lines of the town.
void BM_RoadCentreLinesWhole(benchmark::State &state)
{
    SegmentMeasureOptions options;
    options.choice = true;
    run(state, familyMap(MapFamily::Town, state.range(0), true), options);
}
BENCHMARK(BM_RoadCentreLinesWhole)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoadCentreLinesWhole)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace vesk
