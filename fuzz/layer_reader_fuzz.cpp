// libFuzzer target for the layer reader that the batch tool and Import Lines share.
// The first byte chooses the format (the file's extension), the rest is the file.
// Every input must give either lines whose every number is finite and whose rows and
// feature ids agree, or one message that names the file; never a crash, a hang or
// unbounded memory.

#include "io/layer_reader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

const char *const Extensions[] = {".geojson", ".gpkg", ".dxf", ".mif", ".fgb",   ".gml",
                                  ".kml",     ".csv",  ".tsv", ".shp", ".sqlite"};

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// A folder of this process's own, emptied after every input.
const std::filesystem::path &folder()
{
    static const std::filesystem::path made = [] {
        std::filesystem::path p =
            std::filesystem::temp_directory_path() / ("vesk-layer-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t formats = sizeof Extensions / sizeof *Extensions;
    const std::string path = (folder() / (std::string("map") + Extensions[data[0] % formats])).string();
    if (std::FILE *file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, file);
        std::fclose(file);
    }

    // A small budget keeps every input quick: a drawing's block arrays, or a
    // file of many features, meet it rather than the time limit.
    vesk::LayerReadLimits limits;
    limits.maxLines = 100'000;
    const vesk::LayerReadResult result = vesk::readLayerLines(path, {}, vesk::StraightRuns::Joined, 0, limits);
    if (result.ok()) {
        const vesk::LayerLines &layer = result.value();
        require(layer.rowOfLine.size() == layer.lines.size());
        require(layer.featureIds.size() == layer.attributes.rowCount);
        for (const std::size_t row : layer.rowOfLine)
            require(row < layer.attributes.rowCount);
        for (const vesk::AttributeColumn &column : layer.attributes.columns)
            require(column.values.size() == layer.attributes.rowCount);
        for (const vesk::PreciseLine &l : layer.lines)
            require(std::isfinite(l.x1) && std::isfinite(l.y1) && std::isfinite(l.x2) && std::isfinite(l.y2));
    } else {
        require(!result.error().empty());
        require(result.error().starts_with(path));
    }
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(folder(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    return 0;
}
