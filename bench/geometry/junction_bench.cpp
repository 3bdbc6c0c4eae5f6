// Junction finding on generated street maps, in both precisions, and the plain
// pair-by-pair loop for comparison at the size a hand-drawn map can reach.
#include "geometry/junction_finder.h"
#include "geometry/segment_test.h"
#include "mapgen/street_map_generator.h"

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

namespace {

const std::vector<vesk::AxialLine> &streetMap(std::size_t lines)
{
    static std::map<std::size_t, std::vector<vesk::AxialLine>> maps;
    auto it = maps.find(lines);
    if (it == maps.end())
        it = maps.emplace(lines, vesk::generateStreetMap(lines)).first;
    return it->second;
}

// Built from the cached single-precision map, so both finders are timed on the same streets and
// their junction counts can be compared.
const std::vector<vesk::PreciseLine> &preciseStreetMap(std::size_t lines)
{
    static std::map<std::size_t, std::vector<vesk::PreciseLine>> maps;
    auto it = maps.find(lines);
    if (it == maps.end()) {
        std::vector<vesk::PreciseLine> precise;
        for (const vesk::AxialLine &l : streetMap(lines))
            precise.push_back({l.x1, l.y1, l.x2, l.y2});
        // Moving hands over the vector's storage, so the lines are not copied a second time.
        it = maps.emplace(lines, std::move(precise)).first;
    }
    return it->second;
}

void BM_FindJunctions(benchmark::State &state)
{
    const auto &lines = streetMap(static_cast<std::size_t>(state.range(0)));
    // Declared outside the loop so that the last count can be reported after timing. Each
    // iteration searches the same lines.
    std::size_t junctions = 0;
    for (auto _ : state) {
        auto found = vesk::findJunctions(lines);
        junctions = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["junctions"] = static_cast<double>(junctions);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FindJunctionsPrecise(benchmark::State &state)
{
    const auto &lines = preciseStreetMap(static_cast<std::size_t>(state.range(0)));
    std::size_t junctions = 0;
    for (auto _ : state) {
        auto found = vesk::findJunctionsPrecise(lines);
        junctions = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["junctions"] = static_cast<double>(junctions);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Starting j at i + 1 tests each pair once and no line against itself: 2,000 lines make 2,000 x
// 1,999 / 2 = 1,999,000 tests.
void BM_EveryPair(benchmark::State &state)
{
    const auto &lines = streetMap(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::size_t junctions = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            for (std::size_t j = i + 1; j < lines.size(); ++j)
                junctions += vesk::crossFloat32(lines[i], lines[j]).has_value();
        }
        // Without this use of the total, the compiler could drop the loops as having no effect.
        benchmark::DoNotOptimize(junctions);
    }
}

// Copies of one street, as a map exported twice over or a faulty tool gives them:
// they never meet, and must cost no pair test each.
void BM_FindJunctionsCopiesOfOneLine(benchmark::State &state)
{
    // The parentheses matter: they ask for that many copies of the line, where braces could be
    // read as a list of elements. Both ends have y = 3000, so the street is horizontal.
    const std::vector<vesk::AxialLine> lines(static_cast<std::size_t>(state.range(0)),
                                             vesk::AxialLine{1500, 3000, 45000, 3000});
    for (auto _ : state) {
        auto found = vesk::findJunctions(lines);
        benchmark::DoNotOptimize(found.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FindJunctions)->Arg(2000)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindJunctionsPrecise)->Arg(2000)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindJunctionsCopiesOfOneLine)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Work grows with the square of the size, so only the small map is run. At 200,000 lines there
// would be about 20 billion pairs.
BENCHMARK(BM_EveryPair)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
