/*
 * Runs an analysis over the project state and turns its stored values into scores and drawings.
 * runAnalysis refuses a lone item, computes, then writes the values back to the state;
 * storedScores and the two drawing functions read the array kept for their kind, so they show
 * whatever was last stored there and compute no depths themselves.
 */
#include "analysis/analysis_pipeline.h"

#include "analysis/accessibility_analysis.h"
#include "maps/result_drawing.h"

#include <span>
#include <utility>

namespace vesk {

namespace {

const std::vector<float> &storedValues(const ProjectState &state, AnalysisKind kind)
{
    return kind == AnalysisKind::Axial ? state.LineAccess : state.JunctionAccess;
}

} // namespace

int analysisItemCount(const ProjectState &state, AnalysisKind kind)
{
    return kind == AnalysisKind::Axial ? state.LineCount() : state.JunctionCount();
}

std::optional<std::string_view> analysisRefusal(const ProjectState &state, AnalysisKind kind)
{
    // Zero items are not refused; such a run goes ahead and ends with no values.
    if (analysisItemCount(state, kind) != 1)
        return std::nullopt;
    return kind == AnalysisKind::Axial ? OnlyOneLine : OnlyOneJunction;
}

AnalysisRun runAnalysis(ProjectState &state, AnalysisKind kind, const DepthProgress &progress)
{
    AnalysisRun run;
    if (const std::optional<std::string_view> refusal = analysisRefusal(state, kind)) {
        run.outcome = AnalysisRun::Outcome::Refused;
        run.refusal = *refusal;
        return run;
    }

    const int n = analysisItemCount(state, kind);
    AnalysisResult result = kind == AnalysisKind::Axial
                                ? analyseAxialLines(state.LineCount(), state.Junctions, progress)
                                : analyseJunctions(state.LineCount(), state.Junctions, progress);
    // A stopped run comes back with empty vectors, so 0 totals against 500 items means Stop.
    // Returning here leaves the state unwritten.
    if (result.totals.size() != static_cast<std::size_t>(n)) {
        run.outcome = AnalysisRun::Outcome::Stopped;
        return run;
    }
    run.values = std::move(result.values);
    // Only an axial run passes its unconnected items on.
    if (kind == AnalysisKind::Axial)
        run.unconnected = std::move(result.unconnected);

    // Only a finished run touches the state. Both arrays grow before any value
    // is written, so memory running out leaves every stored value as it was.
    std::vector<float> &kept = kind == AnalysisKind::Axial ? state.LineAccess : state.JunctionAccess;
    for (std::vector<float> *target : {&state.Access, &kept})
        if (target->size() < run.values.size())
            target->resize(run.values.size(), 0.0f);
    // Access takes the values of either kind, so a junction run overwrites what an axial run left
    // there; kept belongs to this kind alone.
    storeValues(state.Access, run.values);
    storeValues(kept, run.values);
    return run;
}

std::vector<float> storedScores(const ProjectState &state, AnalysisKind kind)
{
    const int n = analysisItemCount(state, kind);
    const std::vector<float> &stored = storedValues(state, kind);
    std::vector<float> values(static_cast<std::size_t>(n));
    // valueAt is asked by 1-based item number while the result is indexed from 0, so item 1 lands
    // in values[0].
    for (int i = 1; i <= n; ++i)
        values[static_cast<std::size_t>(i - 1)] = valueAt(stored, i);
    return values;
}

std::vector<DrawItem> analysisDrawing(const ProjectState &state, AnalysisKind kind)
{
    // The span only views the vector inside state; no values are copied here.
    const std::span<const float> values(storedValues(state, kind));
    if (kind == AnalysisKind::Axial)
        return axialAnalysisDrawing(state.Lines, values);
    return junctionAnalysisDrawing(state.Lines, state.Junctions, values);
}

std::vector<DrawItem> colourMapDrawing(const ProjectState &state, AnalysisKind kind)
{
    const std::span<const float> values(storedValues(state, kind));
    if (kind == AnalysisKind::Axial)
        return axialColourMap(state.Lines, values);
    return junctionColourMap(state.Lines, state.Junctions, values);
}

} // namespace vesk
