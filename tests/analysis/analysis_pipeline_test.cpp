/*
 * Checks what an analysis run does to the project state: when it is refused, which value arrays it
 * fills, and that a stopped or failed run changes none of them. Most tests start from a chain
 * whose arrays hold leftover values, so that a stray write shows up. Copies taken before a run
 * serve as the reference where nothing may change.
 */
#include "analysis/analysis_pipeline.h"

#include <gtest/gtest.h>

#include <new>

namespace vesk {
namespace {

// A chain of lines, each crossing the next, plus one line that crosses nothing;
// the value arrays hold what an earlier, larger drawing left.
ProjectState chainWithLooseLine(int chainLength)
{
    ProjectState state;
    for (int i = 0; i <= chainLength; ++i)
        state.Lines.push_back({0, float(i), 10, float(i)});
    for (int i = 1; i < chainLength; ++i)
        state.Junctions.push_back({i, i + 1, 5, float(i)});
    state.JunctionsFound = 1;
    // Four entries longer than the list of lines, which leaves a tail that a run should not touch.
    const std::vector<float> earlier(static_cast<std::size_t>(chainLength) + 5, 0.25f);
    state.LineAccess = earlier;
    state.JunctionAccess = earlier;
    state.Access = earlier;
    return state;
}

void expectSameValues(const ProjectState &state, const ProjectState &before)
{
    EXPECT_EQ(state.Access, before.Access);
    EXPECT_EQ(state.LineAccess, before.LineAccess);
    EXPECT_EQ(state.JunctionAccess, before.JunctionAccess);
}

TEST(AnalysisPipeline, AMapOfOneItemIsRefusedWithTheProgramsWords)
{
    ProjectState oneLine;
    oneLine.Lines = {{0, 0, 10, 10}};
    // A chain of two lines has a single junction; with the loose line there are three lines.
    ProjectState oneJunction = chainWithLooseLine(2);
    const struct {
        const char *name;
        // A reference, so the run works on the state declared above, while the copy taken in the
        // loop stays as it was.
        ProjectState &state;
        AnalysisKind kind;
        std::string_view refusal;
    } cases[] = {
        {"one line", oneLine, AnalysisKind::Axial, "Only one axial line - enter more"},
        {"one junction", oneJunction, AnalysisKind::Junctions,
         "Only one junction/node - enter more axial lines if you need this function"},
    };
    for (const auto &c : cases) {
        const ProjectState before = c.state;
        // The question asked beforehand and the run itself have to give the same words.
        EXPECT_EQ(analysisRefusal(c.state, c.kind), c.refusal) << c.name;
        const AnalysisRun run = runAnalysis(c.state, c.kind);
        EXPECT_EQ(run.outcome, AnalysisRun::Outcome::Refused) << c.name;
        EXPECT_EQ(run.refusal, c.refusal) << c.name;
        expectSameValues(c.state, before);
    }
    // The three-line chain has two junctions: the junction analysis goes ahead.
    EXPECT_EQ(analysisRefusal(chainWithLooseLine(3), AnalysisKind::Junctions), std::nullopt);
}

TEST(AnalysisPipeline, AFinishedRunStoresItsValuesAndNamesTheLooseLines)
{
    ProjectState state = chainWithLooseLine(3); // lines 1-2-3 in a chain, line 4 alone
    const AnalysisRun axial = runAnalysis(state, AnalysisKind::Axial);
    ASSERT_EQ(axial.outcome, AnalysisRun::Outcome::Done);
    // Totals 3, 2, 3, 0: raw 1/3, 1/2, 1/3, 0, normalised over 0 .. 1/2.
    EXPECT_EQ(axial.values, (std::vector<float>{2.0f / 3.0f, 1.0f, 2.0f / 3.0f, 0.0f}));
    EXPECT_EQ(axial.unconnected, std::vector<int>{4});
    // Only the first four entries belong to the drawing's lines; the array keeps its earlier
    // length of 8.
    EXPECT_EQ(std::vector<float>(state.LineAccess.begin(), state.LineAccess.begin() + 4), axial.values);
    EXPECT_EQ(state.LineAccess[4], 0.25f) << "entries beyond the drawing keep what they held";
    EXPECT_EQ(std::vector<float>(state.Access.begin(), state.Access.begin() + 4), axial.values);
    EXPECT_EQ(storedScores(state, AnalysisKind::Axial), axial.values);

    // Run on the same state, to show which arrays the second analysis replaces.
    const AnalysisRun junctions = runAnalysis(state, AnalysisKind::Junctions);
    ASSERT_EQ(junctions.outcome, AnalysisRun::Outcome::Done);
    EXPECT_EQ(junctions.values, (std::vector<float>{1.0f, 1.0f}));
    EXPECT_TRUE(junctions.unconnected.empty()) << "only lines are warned about";
    EXPECT_EQ(state.JunctionAccess[0], 1.0f);
    EXPECT_EQ(state.LineAccess[0], 2.0f / 3.0f) << "the junction analysis leaves the line values alone";
    // Access holds the values of the latest run: 2/3 after the axial analysis, 1 now.
    EXPECT_EQ(state.Access[0], 1.0f);
}

TEST(AnalysisPipeline, AStoppedOrFailedRunLeavesTheStateAsItWas)
{
    // Enough lines for the engine to report before it is done.
    const ProjectState before = chainWithLooseLine(300);
    const DepthProgress stop = [](std::size_t, std::size_t) { return ProgressAnswer::Stop; };
    // Throwing from the progress callback imitates memory running out in the middle of a run.
    const DepthProgress outOfMemory = [](std::size_t, std::size_t) { throw std::bad_alloc(); };
    for (const AnalysisKind kind : {AnalysisKind::Axial, AnalysisKind::Junctions}) {
        // A fresh copy for each kind, so one analysis cannot hide what the other changed.
        ProjectState state = before;
        const AnalysisRun run = runAnalysis(state, kind, stop);
        EXPECT_EQ(run.outcome, AnalysisRun::Outcome::Stopped);
        EXPECT_TRUE(run.values.empty());
        expectSameValues(state, before);

        // The exception has to reach the caller instead of turning into an outcome. The state can
        // be used again here because the stopped run left its values unchanged.
        EXPECT_THROW(static_cast<void>(runAnalysis(state, kind, outOfMemory)), std::bad_alloc);
        expectSameValues(state, before);
    }
}

TEST(AnalysisPipeline, ScoresGiveZeroForItemsNeverAnalysed)
{
    ProjectState state = chainWithLooseLine(3);
    // Two values for four lines: the stored ones are returned, and the missing ones are filled up
    // with 0.
    state.LineAccess = {0.5f, 0.75f};
    EXPECT_EQ(storedScores(state, AnalysisKind::Axial), (std::vector<float>{0.5f, 0.75f, 0.0f, 0.0f}));
    // With no stored values at all, both junctions still get an entry.
    state.JunctionAccess.clear();
    EXPECT_EQ(storedScores(state, AnalysisKind::Junctions), (std::vector<float>{0.0f, 0.0f}));
}

} // namespace
} // namespace vesk
