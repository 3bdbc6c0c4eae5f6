// Reading a street map from a GeoPackage and writing it back with a column of results,
// the two steps a GIS user's run adds to the analysis itself.

#include "io/layer_formats.h"
#include "io/layer_reader.h"
#include "io/layer_writer.h"
#include "mapgen/street_map_generator.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include <unistd.h>

namespace vesk {
namespace {

namespace fs = std::filesystem;

// The map in world coordinates (metres on the British grid) with one score a line.
const LayerOutput &scoredMap(std::size_t lineCount)
{
    // Kept per size and shared by the write and read benchmarks, so neither times the generation
    // of the map.
    static std::map<std::size_t, LayerOutput> maps;
    auto found = maps.find(lineCount);
    if (found != maps.end())
        return found->second;
    LayerOutput output;
    ResultColumn access{"Access", {}, false};
    for (const AxialLine &line : generateStreetMap(lineCount)) {
        // Map units are divided by 150 and moved to an offset, so an x of 1,500 becomes 529,010.
        output.lines.push_back(
            {529000 + line.x1 / 150.0, 181000 + line.y1 / 150.0, 529000 + line.x2 / 150.0, 181000 + line.y2 / 150.0});
        access.values.push_back(0.25 + static_cast<double>(output.lines.size() % 1000) / 1333.0);
    }
    // The column is moved in only after the loop, when it holds one value for each line in the
    // same order.
    output.results.push_back(std::move(access));
    output.crsWkt =
        R"(PROJCS["OSGB36 / British National Grid",GEOGCS["OSGB36",DATUM["Ordnance_Survey_of_Great_Britain_1936",SPHEROID["Airy 1830",6377563.396,299.3249646]],PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],PARAMETER["latitude_of_origin",49],PARAMETER["central_meridian",-2],PARAMETER["scale_factor",0.9996012717],PARAMETER["false_easting",400000],PARAMETER["false_northing",-100000],UNIT["metre",1],AUTHORITY["EPSG","27700"]])";
    return maps.emplace(lineCount, std::move(output)).first->second;
}

fs::path scratchFolder()
{
    // The process id keeps two runs at the same time out of each other's folder, and within one
    // run each call gives the same path.
    return fs::temp_directory_path() / ("vesk-io-bench-" + std::to_string(::getpid()));
}

// The files of a run are gone when the program ends.
struct ScratchCleaner {
    // Runs when static objects are destroyed at a normal exit. The error_code form is used because
    // an exception leaving a destructor would end the program; removing a folder that was not made
    // is no error.
    ~ScratchCleaner()
    {
        std::error_code ignored;
        fs::remove_all(scratchFolder(), ignored);
    }
} scratchCleaner;

std::string scratch(const char *name)
{
    // An existing folder is accepted, so this can be called for each file.
    fs::create_directories(scratchFolder());
    return (scratchFolder() / name).string();
}

void WriteGeoPackage(benchmark::State &state)
{
    const LayerOutput &map = scoredMap(static_cast<std::size_t>(state.range(0)));
    const std::string path = scratch("write.gpkg");
    // The format follows from the file name, so the name given above must keep an ending that
    // layerFormatForName knows.
    const LayerFormat format = *layerFormatForName(path);
    for (auto _ : state) {
        // Each iteration writes to the same path, so from the second one on a file is already
        // there.
        const LayerWriteResult written = writeLayer(path, format, map);
        if (!written.error().empty())
            state.SkipWithError(written.error().c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ReadGeoPackage(benchmark::State &state)
{
    const LayerOutput &map = scoredMap(static_cast<std::size_t>(state.range(0)));
    const std::string path = scratch("read.gpkg");
    // The file is written once before timing starts, so only reading is measured.
    if (!writeLayer(path, *layerFormatForName(path), map).error().empty()) {
        state.SkipWithError("the map could not be written");
        return;
    }
    for (auto _ : state) {
        LayerReadResult read = readLayerLines(path);
        if (read->lines.size() != map.lines.size())
            state.SkipWithError(read.error().c_str());
        benchmark::DoNotOptimize(read->lines.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(WriteGeoPackage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadGeoPackage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vesk
