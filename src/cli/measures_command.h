#pragma once

#include "cli_options.h"
#include "state/project_state.h"

#include "analysis/measure_table.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vesk {

// vesk-cli measures: the field's measures of the lines (or, with --nodes, of the
// junctions) written as CSV to `out` or the -o file, the map's figures to `err`
// and to the --summary file. Returns the batch tool's exit status: 0 done, 2 a
// radius list that does not read, 3 a file not written (each written file is
// replaced only when complete).
//
// With a layer writer, the table goes to it instead of the CSV (a GIS layer named by
// -o); it returns the exit status of the writing.
// The whole content to the file `path` (replaced only when complete), or to `out`
// when the name is absent or "-". Returns the reason it failed, or "".
std::string writeResultText(const std::optional<std::string> &path, std::string_view content, std::FILE *out);

using MeasureLayerWriter = std::function<int(const MeasureTable &)>;
int runMeasuresCommand(const CliOptions &options, std::span<const PreciseLine> lines,
                       std::span<const Junction> junctions, std::FILE *out, std::FILE *err,
                       const MeasureLayerWriter &toLayer = {});

} // namespace vesk
