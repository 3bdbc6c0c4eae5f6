/*
 * Runs deleteRejectedLines and removeLastLine on hand-built project states and compares what is
 * left with what each edit must leave. The first takes a list of verdicts, leaves the junction
 * table alone and clears JunctionsFound once a line goes. The second takes off the last line and
 * prunes the table too, so its result is compared with a fresh findJunctions search.
 */
#include "geometry/line_check.h"

#include "geometry/junction_finder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vesk {
namespace {

ProjectState threeLinesWithJunctions()
{
    ProjectState s;
    s.Lines = {{0, 0, 1000, 0}, {500, -500, 500, 500}, {0, 100, 1000, 100}};
    s.Junctions = {{1, 2, 500, 0}, {2, 3, 500, 100}};
    s.LineAccess = {0.5f, 1.0f, 0.5f};
    s.JunctionsFound = 1;
    return s;
}

struct DeleteCase {
    const char *name;
    std::vector<bool> keep;
    std::vector<AxialLine> lines; // what is left, renumbered
    int junctionsFound;
};

void PrintTo(const DeleteCase &c, std::ostream *os)
{
    *os << c.name;
}

class DeleteRejectedLines : public testing::TestWithParam<DeleteCase>
{
};

TEST_P(DeleteRejectedLines, KeepsTheConfirmedLinesInOrder)
{
    const DeleteCase &c = GetParam();
    ProjectState s = threeLinesWithJunctions();
    const ProjectState before = s;
    deleteRejectedLines(s, c.keep);
    EXPECT_EQ(s.Lines, c.lines);
    EXPECT_EQ(s.LineCount(), static_cast<int>(c.lines.size()));
    EXPECT_EQ(s.JunctionsFound, c.junctionsFound);
    // The junctions still name the old numbers; the values stay for the exports.
    EXPECT_EQ(s.Junctions, before.Junctions);
    EXPECT_EQ(s.LineAccess, before.LineAccess);
}

const AxialLine L1{0, 0, 1000, 0}, L2{500, -500, 500, 500}, L3{0, 100, 1000, 100};

// A verdict list shorter than the lines keeps the rest: {false} drops L1 and keeps L2 and L3.
// JunctionsFound falls to 0 when a line goes and stays 1 when none does.
INSTANTIATE_TEST_SUITE_P(Verdicts, DeleteRejectedLines,
                         testing::Values(DeleteCase{"YesNoYes", {true, false, true}, {L1, L3}, 0},
                                         DeleteCase{"NoneRejected", {true, true, true}, {L1, L2, L3}, 1},
                                         DeleteCase{"AllRejected", {false, false, false}, {}, 0},
                                         DeleteCase{"FirstRejected", {false, true, true}, {L2, L3}, 0},
                                         DeleteCase{"MissingVerdictsKeep", {false}, {L2, L3}, 0},
                                         DeleteCase{"NoVerdicts", {}, {L1, L2, L3}, 1}),
                         [](const testing::TestParamInfo<DeleteCase> &info) { return std::string(info.param.name); });

TEST(DeleteRejectedLinesOnEmpty, ChangesNothing)
{
    ProjectState s;
    s.JunctionsFound = 1;
    deleteRejectedLines(s, {});
    EXPECT_EQ(s.LineCount(), 0);
    EXPECT_EQ(s.JunctionsFound, 1);
}

TEST(RemoveLastLine, LeavesTheJunctionsANewSearchWouldFind)
{
    // Across and down streets drawn in turn, and a diagonal through them.
    ProjectState s;
    s.Lines = {{0, 100, 1000, 100}, {200, 0, 200, 1000}, {0, 500, 1000, 500}, {600, 0, 600, 1000},
               {0, 900, 1000, 900}, {0, 0, 1000, 1000},  {900, 0, 900, 1000}};
    s.Junctions = findJunctions(s.Lines);
    s.JunctionsFound = 1;
    s.LineAccess = {0.5f, 1.0f};
    // Three streets across and three down give 9 junctions and the diagonal adds 6, so the loop
    // starts from 15 and cannot pass on an empty table.
    ASSERT_GT(s.JunctionCount(), 10);
    while (s.LineCount() > 0) {
        const int before = s.LineCount();
        removeLastLine(s);
        SCOPED_TRACE(before);
        EXPECT_EQ(s.LineCount(), before - 1);
        EXPECT_EQ(s.Junctions, findJunctions(s.Lines));
        EXPECT_EQ(s.JunctionsFound, 0);
    }
    EXPECT_TRUE(s.Junctions.empty());
    EXPECT_EQ(s.LineAccess, (std::vector<float>{0.5f, 1.0f})) << "values stay for the score files";
    removeLastLine(s);
    EXPECT_EQ(s.LineCount(), 0);
}

TEST(RemoveLastLine, DropsJunctionsLeftNamingDeletedLines)
{
    // After the line check deleted lines, the table may name numbers beyond
    // the count; an undo leaves none of them.
    ProjectState s;
    s.Lines = {L1, L2, L3};
    s.Junctions = {{1, 2, 500, 0}, {2, 5, 1, 1}, {1, 4, 2, 2}, {2, 3, 500, 100}, {1, 3, 3, 3}};
    removeLastLine(s);
    EXPECT_EQ(s.Lines, (std::vector<AxialLine>{L1, L2}));
    EXPECT_EQ(s.Junctions, (std::vector<Junction>{{1, 2, 500, 0}}));
}

} // namespace
} // namespace vesk
