/*
 * Turns total depths into an AnalysisResult. The two entry points differ only in the totals they
 * request; resultOf then derives the reciprocals from the totals and the normalised values from
 * the reciprocals.
 */
#include "analysis/accessibility_analysis.h"

#include "analysis/accessibility.h"

namespace vesk {

namespace {

AnalysisResult resultOf(std::vector<std::int64_t> totals)
{
    AnalysisResult result;
    result.totals = std::move(totals);
    result.raw = rawAccessibility(result.totals);
    result.values = normaliseAccessibility(result.raw);
    // Index i is reported as item i + 1, so totals {0, 5, 0} list 1 and 3.
    for (std::size_t i = 0; i < result.totals.size(); ++i)
        if (result.totals[i] == 0)
            result.unconnected.push_back(static_cast<int>(i + 1));
    return result;
}

} // namespace

AnalysisResult analyseAxialLines(int lineCount, std::span<const Junction> junctions, const DepthProgress &progress)
{
    return resultOf(axialTotalDepths(lineCount, junctions, progress));
}

AnalysisResult analyseJunctions(int lineCount, std::span<const Junction> junctions, const DepthProgress &progress)
{
    return resultOf(junctionTotalDepths(lineCount, junctions, progress));
}

} // namespace vesk
