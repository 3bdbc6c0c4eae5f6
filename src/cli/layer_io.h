#pragma once

#include "cli_options.h"
#include "io/layer_formats.h"
#include "io/layer_reader.h"
#include "io/layer_writer.h"
#include "io/line_reader.h"
#include "io/measure_columns.h"
#include "io/result_layers.h"

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vesk {

// The batch tool's side of GIS and CAD files: which map is read through GDAL, which
// output is written as a layer, and the layers of each command's results.

// Whether the map is read as a layer: a GIS or CAD extension, the exchange CSV (.csv,
// .tsv, or a .txt whose first line holds a tab), or --layer given.
bool readsMapAsLayer(const CliOptions &options);

// Reads the map as a layer. The lines go into the result (as the text reader gives
// them), the attributes, CRS and feature of every line into `layer`; its notes (features
// split, curves linearised ...) are written to err unless --quiet.
LineReadResult readMapLayer(const CliOptions &options, LayerLines &layer, std::FILE *err);

// The layer format of the output: by --format, else by OUT's extension; none for text
// records. error names what is wrong with the request (an unknown driver, --format
// without -o, incidence to a layer).
struct OutputChoice {
    std::optional<LayerFormat> format;
    std::string error;
};
OutputChoice chooseLayerOutput(const CliOptions &options);

// Scores as the text exports hold them (seven significant digits), as a column.
ResultColumn scoreColumn(std::span<const float> values);

// The name of the layer written into OUT: --out-layer, else the map's own layer's name
// (with "_measures" etc. added when OUT is the map's own file, whose layer stays), else
// OUT's name. Fails when --out-layer names the map's own layer in its own file.
Result<std::string> outputLayerName(const CliOptions &options, const LayerFormat &format, const LayerLines *source);

// Writes the layer to -o OUT, named by outputLayerName(); failures as "vesk-cli: cannot
// write OUT: reason" on err. Returns the exit status (0 done, 2 a bad name, 3 not
// written).
int writeLayerOutput(const CliOptions &options, const LayerFormat &format, LayerOutput layer, const LayerLines *source,
                     std::FILE *err);

} // namespace vesk
