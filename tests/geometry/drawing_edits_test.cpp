// The geometry behind editing a drawing: deleting and restoring lines with
// their junctions, snapping an end so that the lines really meet, unlinks, and
// the map check.

#include "geometry/junction_finder.h"
#include "geometry/line_check.h"
#include "geometry/line_picking.h"
#include "geometry/map_check.h"
#include "geometry/segment_test.h"
#include "geometry/snapping.h"
#include "geometry/unlinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace vesk {
namespace {

std::vector<AxialLine> randomLines(std::mt19937 &random, int count)
{
    std::uniform_real_distribution<float> at(0, 9000);
    std::vector<AxialLine> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back({at(random), at(random), at(random), at(random)});
    return lines;
}

TEST(DrawingEdits, DeletingLinesLeavesTheJunctionsANewSearchFindsAndRestoringPutsThemBack)
{
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        ProjectState state;
        state.Lines = randomLines(random, 30);
        state.Junctions = findJunctions(state.Lines);
        const ProjectState before = state;

        std::vector<int> doomed;
        for (int i = 1; i <= 30; ++i) {
            if (random() % 4 == 0)
                doomed.push_back(i);
        }
        const std::vector<AxialLine> removed = deleteLines(state, doomed);
        ASSERT_EQ(removed.size(), doomed.size());
        EXPECT_EQ(state.Junctions, findJunctions(state.Lines));
        EXPECT_EQ(state.JunctionsFound, 0);

        restoreLines(state, doomed, removed);
        EXPECT_EQ(state.Lines, before.Lines);
        // The junctions left name the same lines as before; those of the
        // restored lines come with the next search.
        for (const Junction &j : state.Junctions)
            EXPECT_NE(std::find(before.Junctions.begin(), before.Junctions.end(), j), before.Junctions.end());
    }
}

TEST(DrawingEdits, ASnappedEndMeetsTheLineInBothTests)
{
    // Lines at awkward angles, so that a point worked out on a line rarely
    // lies on it exactly in float.
    std::mt19937 random(11);
    int snapped = 0;
    for (int round = 0; round < 500; ++round) {
        const std::vector<AxialLine> lines = randomLines(random, 1);
        const AxialLine &target = lines[0];
        std::uniform_real_distribution<float> along(0.05f, 0.95f), off(-100, 100);
        const float t = along(random);
        const float x = target.x1 + t * (target.x2 - target.x1) + off(random);
        const float y = target.y1 + t * (target.y2 - target.y1) + off(random);
        const float fixedX = x + off(random) * 20, fixedY = y + off(random) * 20;
        const auto snap = snapEnd(lines, fixedX, fixedY, x, y, 200);
        if (!snap)
            continue;
        ++snapped;
        const AxialLine drawn{fixedX, fixedY, snap->x, snap->y};
        EXPECT_TRUE(crossFloat32(drawn, target).has_value()) << round;
        EXPECT_TRUE(crossDouble({drawn.x1, drawn.y1, drawn.x2, drawn.y2}, {target.x1, target.y1, target.x2, target.y2})
                        .has_value())
            << round;
        EXPECT_LE(std::hypot(snap->x - x, snap->y - y), 202) << round;
    }
    EXPECT_GT(snapped, 400);
}

TEST(DrawingEdits, SnappingPrefersAnEndAndSkipsTheLineMoved)
{
    const std::vector<AxialLine> lines{{0, 0, 1000, 0}, {1000, 300, 1000, 1000}};
    const struct {
        const char *what;
        float x, y;
        int skip;
        std::optional<SnapPoint::Kind> kind;
        int line;
    } cases[] = {
        {"near an end", 995, 6, 0, SnapPoint::Kind::LineEnd, 1},
        {"near the middle of a line", 500, 6, 0, SnapPoint::Kind::OnLine, 1},
        {"out of reach", 500, 60, 0, std::nullopt, 0},
        {"the line being moved is passed over", 500, 6, 1, std::nullopt, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto snap = snapEnd(lines, 500, 500, c.x, c.y, 10, c.skip);
        ASSERT_EQ(snap.has_value(), c.kind.has_value());
        if (snap) {
            EXPECT_EQ(snap->kind, *c.kind);
            EXPECT_EQ(snap->line, c.line);
        }
    }
}

TEST(DrawingEdits, AnUnlinkTakesOutTheNearestJunctionWithinReach)
{
    // Three lines through one area: a crosses b at (500,0), a crosses c at (800,0).
    const std::vector<AxialLine> lines{{0, 0, 1000, 0}, {500, -100, 500, 100}, {800, -100, 800, 100}};
    const std::vector<Junction> all = findJunctions(lines);
    ASSERT_EQ(all.size(), 2u);
    std::vector<int> unmatched;
    const std::vector<Unlink> unlinks{{502, 1}, {300, 300}};
    const std::vector<Junction> left = withoutUnlinked(all, unlinks, 10, &unmatched);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].secondLine, 3);
    EXPECT_EQ(unmatched, std::vector<int>{1});
}

TEST(DrawingEdits, PickingTakesTheNearestLineAndItsEnds)
{
    const std::vector<AxialLine> lines{{0, 0, 1000, 0}, {0, 50, 1000, 50}};
    EXPECT_EQ(pickLine(lines, 500, 20, 30, 10)->line, 1);
    EXPECT_EQ(pickLine(lines, 500, 30, 30, 10)->line, 2);
    EXPECT_EQ(pickLine(lines, 998, 1, 30, 10)->part, LinePart::End);
    EXPECT_EQ(pickLine(lines, 500, 1, 30, 10)->part, LinePart::Middle);
    EXPECT_FALSE(pickLine(lines, 500, 200, 30, 10));
    EXPECT_EQ(linesInRectangle(lines, 400, 40, 600, 60), std::vector<int>{2});
    EXPECT_EQ(linesInRectangle(lines, 600, -10, 400, 60), (std::vector<int>{1, 2}));
}

TEST(DrawingEdits, TheMapCheckFindsEachKindOfProblem)
{
    const std::vector<PreciseLine> lines{
        {0, 0, 1000, 0}, // 1
        {500, -500, 500, 500}, // 2 crosses 1
        {1000, 5, 1000, 600}, // 3 starts 5 short of line 1: a near miss, and an island
        {0, 0, 1000, 0}, // 4 a copy of 1
        {200, 0, 400, 0}, // 5 runs along 1
        {700, -2, 720, 2}, // 6 short, crosses 1 at a small angle... and not so small
        {100, -10, 900, 10}, // 7 crosses 1 at 1.4 degrees
    };
    std::vector<AxialLine> drawn;
    for (const PreciseLine &l : lines)
        drawn.push_back({float(l.x1), float(l.y1), float(l.x2), float(l.y2)});
    const std::vector<Junction> junctions = findJunctions(drawn);
    MapCheckLimits limits;
    limits.nearMiss = 10;
    limits.shortLength = 25;
    const std::vector<MapProblem> problems = checkMap(lines, junctions, limits);
    const auto has = [&](MapProblem::Kind kind, std::vector<int> numbers) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](const MapProblem &p) { return p.kind == kind && p.lines == numbers; });
    };
    EXPECT_TRUE(has(MapProblem::Kind::Island, {3}));
    EXPECT_TRUE(has(MapProblem::Kind::NearMiss, {3, 1}));
    EXPECT_TRUE(has(MapProblem::Kind::Duplicate, {4, 1}));
    EXPECT_TRUE(has(MapProblem::Kind::Overlap, {5, 1}));
    EXPECT_TRUE(has(MapProblem::Kind::Short, {6}));
    EXPECT_TRUE(has(MapProblem::Kind::SmallAngle, {1, 7}));
    // Lines that meet end to end make a chain, not an overlap; a crossing at a
    // right angle is no problem.
    EXPECT_FALSE(has(MapProblem::Kind::SmallAngle, {1, 2}));
    const std::vector<PreciseLine> chain{{0, 0, 10, 0}, {10, 0, 20, 0}, {5, -5, 5, 5}, {15, -5, 15, 5}};
    std::vector<AxialLine> chainDrawn;
    for (const PreciseLine &l : chain)
        chainDrawn.push_back({float(l.x1), float(l.y1), float(l.x2), float(l.y2)});
    for (const MapProblem &p : checkMap(chain, findJunctions(chainDrawn), {1, 1, 5}))
        EXPECT_NE(p.kind, MapProblem::Kind::Overlap) << p.text;
}

TEST(DrawingEdits, TheMapCheckEndsOnLinesFarOffTheMap)
{
    // A line reaching 1e30 twips away, checked with the window's few-pixel limits.
    const std::vector<PreciseLine> lines{{0, 0, 1000, 0}, {500, -500, 500, 500}, {600, 10, 1e30, 1e30}};
    std::vector<AxialLine> drawn;
    for (const PreciseLine &l : lines)
        drawn.push_back({float(l.x1), float(l.y1), float(l.x2), float(l.y2)});
    const std::vector<MapProblem> problems = checkMap(lines, findJunctions(drawn), {120, 45, 5});
    // Line 3 starts 10 above line 1 and meets nothing.
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [](const MapProblem &p) {
        return p.kind == MapProblem::Kind::NearMiss && p.lines == std::vector<int>{3, 1};
    })) << problems.size();
}

} // namespace
} // namespace vesk
