#pragma once

#include "analysis/depth_progress.h"
#include "maps/draw_item.h"
#include "state/analysis_kind.h"
#include "state/project_state.h"

#include <optional>
#include <string_view>
#include <vector>

namespace vesk {

// The analyses from the project state to what a front end shows: whether the map
// is refused, the values the state receives, the lines to warn about and the
// pictures of the result windows. The main window and the batch tool both run
// these, so the rules and their texts live here once; a front end reads, calls
// and draws.

// The warnings of the analyses, word for word: the window shows them in a "Data
// Input Warning" box, the batch tool on standard error.
inline constexpr std::string_view OnlyOneLine = "Only one axial line - enter more";
inline constexpr std::string_view OnlyOneJunction =
    "Only one junction/node - enter more axial lines if you need this function";
inline constexpr std::string_view DisconnectedLine =
    "I think you have an axial line disconnected from the rest of the system, I will proceed anyway";

struct AnalysisRun {
    enum class Outcome {
        Done, // the values are stored
        Refused, // the map has exactly one item; refusal says why
        Stopped, // the progress report answered Stop
    };
    Outcome outcome = Outcome::Done;
    std::string_view refusal;
    // Done: the normalised value of every item, as stored in the state.
    std::vector<float> values;
    // Done, axial only: the 1-based lines that cross no other line, in order; each
    // has the value 0 and gets the DisconnectedLine warning.
    std::vector<int> unconnected;
};

// The items an analysis of this kind counts: lines, or junctions.
int analysisItemCount(const ProjectState &state, AnalysisKind kind);

// The refusal of a map with exactly one item (no item at all is analysed, to
// nothing); a front end that shows progress asks first, so that it starts its
// progress only for a run that goes ahead.
std::optional<std::string_view> analysisRefusal(const ProjectState &state, AnalysisKind kind);

// Runs one analysis on the lines and junctions as they stand (the caller finds the
// junctions first when JunctionsFound is 0). Done: Access and LineAccess (axial) or
// JunctionAccess (junctions) receive the values, entries beyond them kept. Refused
// and Stopped leave the state as it was. Memory running out throws std::bad_alloc,
// also with the state as it was.
[[nodiscard]] AnalysisRun runAnalysis(ProjectState &state, AnalysisKind kind, const DepthProgress &progress = {});

// The values the score file holds: one per item as the state holds them now
// (LineAccess or JunctionAccess), 0 for an item never analysed.
std::vector<float> storedScores(const ProjectState &state, AnalysisKind kind);

// The result window's picture of the last analysis of this kind, from the values
// stored in the state: red lines 1..11 pixels wide (axial), or white lines and red
// discs (junctions).
std::vector<DrawItem> analysisDrawing(const ProjectState &state, AnalysisKind kind);

// The syntax colour map of this kind, from the stored values.
std::vector<DrawItem> colourMapDrawing(const ProjectState &state, AnalysisKind kind);

} // namespace vesk
