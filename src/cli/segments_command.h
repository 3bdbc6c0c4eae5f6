#pragma once

#include "cli_options.h"
#include "io/layer_reader.h"
#include "layer_io.h"
#include "state/project_state.h"

#include <cstdio>
#include <span>

namespace vesk {

// vesk-cli segments: the map made a segment map (an axial map cut at its junctions, or
// with --road-centre-lines every line a segment joined at shared ends) and its angular
// segment measures, as CSV (Ref, x1, y1, x2, y2, "Axial Line Ref", then the measures)
// or as a layer by -o's extension, keeping the source's attributes and CRS. `junctions`
// are those of the axial map (as left by unlinks); `source` is the layer the map was
// read from, or null for a text map. Returns the batch tool's exit status: 0 done,
// 2 an option or the map refused (nothing written), 3 not written.
int runSegmentsCommand(const CliOptions &options, std::span<const PreciseLine> lines,
                       std::span<const Junction> junctions, const LayerLines *source, const OutputChoice &output,
                       std::FILE *out, std::FILE *err);

} // namespace vesk
