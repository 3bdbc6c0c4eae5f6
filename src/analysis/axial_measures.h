#pragma once

#include "analysis/depth_engine.h"
#include "analysis/measure_table.h"
#include "state/project_state.h"

#include <span>
#include <string>
#include <vector>

namespace vesk {

// How choice shares a pair among several shortest paths.
enum class ChoiceRule {
    None, // no choice columns
    SharedTies, // each path takes an equal part of the pair (Brandes)
    OneRandomPath // one path picked at random takes it all, as depthmapX picks it
    // (lines only; see one_path_choice.h)
};

// Which measures to compute and how.
struct MeasureOptions {
    // Step radii besides radius n, which is always computed (values 1 and up;
    // repeats and order do not matter).
    std::vector<int> radii;
    ChoiceRule choice = ChoiceRule::None; // Choice and Choice [Norm] at every radius
    DepthEngineOptions engine;
};

// The field's measures of every line, at radius n and at each radius asked for,
// as columns named as the field's tools name them: Connectivity, Line Length,
// Control, Controllability, and per radius (suffix "" or " R3") Node Count, Total
// Depth, Mean Depth, RA, RRA, Integration [HH], [P-value] and [Tekl], RA [Penn],
// Entropy, Relativised Entropy, Harmonic Mean Depth, Intensity, with choice also
// Choice and Choice [Norm]. Radius n of a line counts only the lines it can reach.
// The depths come from the depth engine (all radii in one search per batch of 64
// sources); with ties shared, from one search per source that also shares the pairs.
// Line numbers in junctions outside 1..lines.size() are ignored; nothing fails
// short of memory. A run that the progress report stops gives an empty table.
MeasureTable axialMeasures(std::span<const PreciseLine> lines, std::span<const Junction> junctions,
                           const MeasureOptions &options, const DepthProgress &progress = {});

// The same for every junction, on steps from junction to junction along shared
// lines; no Line Length. Choice shares ties (OneRandomPath is taken as SharedTies).
MeasureTable junctionMeasures(int lineCount, std::span<const Junction> junctions, const MeasureOptions &options,
                              const DepthProgress &progress = {});

// Reads a radius list such as "n,3,5" (n or N for radius n, which is always
// computed anyway; whole numbers from 1). Returns false on anything else.
bool parseRadii(std::string_view text, std::vector<int> &radii);

} // namespace vesk
