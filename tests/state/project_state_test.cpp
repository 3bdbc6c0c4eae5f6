/*
 * Checks the project tables: their empty start, the incidence of lines and junctions, what a reset
 * clears and keeps, and how stored values are read back.
 */
#include "state/project_state.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(ProjectState, StartsEmpty)
{
    ProjectState s;
    EXPECT_EQ(s.LineCount(), 0);
    EXPECT_EQ(s.JunctionCount(), 0);
    EXPECT_EQ(s.JunctionsFound, 0);
}

TEST(ProjectState, IncidenceFollowsFromEachJunctionsTwoLines)
{
    ProjectState s;
    s.Lines = {{0, 1000, 2000, 1000}, {1000, 0, 1000, 2000}, {0, 0, 1, 1}};
    s.Junctions = {{1, 2, 1000, 1000}};
    EXPECT_EQ(s.LineJunction(1, 1), 1);
    EXPECT_EQ(s.LineJunction(2, 1), 1);
    EXPECT_EQ(s.LineJunction(3, 1), 0);
    EXPECT_EQ(s.LineJunction(1, 2), 0) << "a junction beyond the count is not there";
}

TEST(ProjectState, ResetEmptiesTablesButKeepsLayout)
{
    ProjectState s;
    s.Lines = {{1, 2, 3, 4}};
    s.Junctions = {{1, 2, 3, 4}};
    s.LineAccess = {0.5f};
    s.JunctionsFound = 1;
    s.PreviewScale = 0.25f;
    s.SideMargin = 500;
    s.reset();
    EXPECT_EQ(s.LineCount(), 0);
    EXPECT_EQ(s.JunctionCount(), 0);
    EXPECT_TRUE(s.LineAccess.empty());
    EXPECT_EQ(s.JunctionsFound, 0);
    EXPECT_EQ(s.PreviewScale, 0.25f);
    EXPECT_EQ(s.SideMargin, 500);
}

// The second, shorter store overwrites only the first two entries and leaves 0.3 and 0.4 behind.
// valueAt counts from 1, so position 4 gives 0.4, while positions 0 and 5 fall outside and give 0.
TEST(ProjectState, StoredValuesBeyondTheCountSurvive)
{
    std::vector<float> access;
    const float four[] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float two[] = {1.0f, 0.0f};
    storeValues(access, four);
    storeValues(access, two);
    EXPECT_EQ(access, (std::vector<float>{1.0f, 0.0f, 0.3f, 0.4f}));
    EXPECT_EQ(valueAt(access, 4), 0.4f);
    EXPECT_EQ(valueAt(access, 5), 0.0f);
    EXPECT_EQ(valueAt(access, 0), 0.0f);
}

} // namespace
} // namespace vesk
