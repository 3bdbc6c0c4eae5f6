/*
 * Checks the lists of draw items made from a small network and its values, for both the analysis
 * drawings and the colour maps. Order matters as much as content, since a later item covers an
 * earlier one: lines come before discs, and the colour maps put higher values last. The axial
 * tests reduce the items to letters, colours and pen widths through segmentsOf; the junction tests
 * also read the discs that follow the three lines.
 */
#include "maps/result_drawing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vesk {
namespace {

constexpr Rgb Red{255, 0, 0};
constexpr Rgb White{255, 255, 255};
constexpr Rgb Black{0, 0, 0};
constexpr Rgb Blue{0, 0, 255};
constexpr Rgb Green{0, 255, 0};

// Lines a, b, c with distinct coordinates, so each drawn item shows which line it is.
const std::vector<AxialLine> Chain = {{0, 100, 900, 100}, {300, 0, 300, 900}, {0, 600, 900, 600}};
// Lines are numbered from 1 here: a and b cross at (300, 100), b and c at (300, 600).
const std::vector<Junction> ChainJunctions = {{1, 2, 300, 100}, {2, 3, 300, 600}};

struct Seen {
    char line; // which of Chain, or 'o' for a disc
    Rgb colour;
    int penWidth;
    bool operator==(const Seen &) const = default;
};

// Keeps the order of the items and leaves discs out. A segment that matches no line of Chain shows
// as '?', so moved or swapped end points fail the comparison.
std::vector<Seen> segmentsOf(const std::vector<DrawItem> &items)
{
    std::vector<Seen> seen;
    for (const DrawItem &item : items) {
        if (item.kind != DrawItem::Kind::Segment)
            continue;
        char which = '?';
        for (std::size_t i = 0; i < Chain.size(); ++i)
            if (item.x1 == Chain[i].x1 && item.y1 == Chain[i].y1 && item.x2 == Chain[i].x2 && item.y2 == Chain[i].y2)
                which = static_cast<char>('a' + i);
        seen.push_back({which, item.colour, item.penWidth});
    }
    return seen;
}

TEST(ResultDrawing, AxialResultIsRedLinesInIndexOrderWidenedByValue)
{
    // The pen width grows as 1 + 10 * value: 0 gives 1, 0.5 gives 6 and 1 gives 11.
    const float values[] = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(segmentsOf(axialAnalysisDrawing(Chain, values)),
              (std::vector<Seen>{{'a', Red, 1}, {'b', Red, 11}, {'c', Red, 1}}));
    // A line drawn after the analysis has no value yet: it counts as 0.
    const float oneValue[] = {0.5f};
    EXPECT_EQ(segmentsOf(axialAnalysisDrawing(Chain, oneValue)),
              (std::vector<Seen>{{'a', Red, 6}, {'b', Red, 1}, {'c', Red, 1}}));
}

TEST(ResultDrawing, AxialColourMapDrawsMostAccessibleLast)
{
    // Lines a and c tie at 0, and the later one, c, is drawn first.
    const float values[] = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(segmentsOf(axialColourMap(Chain, values)),
              (std::vector<Seen>{{'c', Blue, 3}, {'a', Blue, 3}, {'b', Red, 3}}));
    EXPECT_TRUE(axialColourMap({}, {}).empty());
}

TEST(ResultDrawing, JunctionResultPutsRedDiscsOverWhiteLines)
{
    const float values[] = {1.0f, 0.0f};
    const std::vector<DrawItem> items = junctionAnalysisDrawing(Chain, ChainJunctions, values);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(segmentsOf(items), (std::vector<Seen>{{'a', White, 1}, {'b', White, 1}, {'c', White, 1}}));
    EXPECT_EQ(items[2].kind, DrawItem::Kind::Segment) << "every line before the first disc";
    struct Disc {
        float cx, cy, radius;
    };
    // The squared radius is 10000 + 50000 * value: 1 gives sqrt(60000), about 244.95 and so 245,
    // while 0 gives 100.
    const Disc expected[] = {{300, 100, 245.0f}, {300, 600, 100.0f}};
    for (std::size_t k = 0; k < 2; ++k) {
        const DrawItem &d = items[3 + k];
        EXPECT_EQ(d.kind, DrawItem::Kind::Disc);
        EXPECT_EQ(d.cx, expected[k].cx);
        EXPECT_EQ(d.cy, expected[k].cy);
        EXPECT_EQ(d.radius, expected[k].radius) << "rounded to whole twips";
        EXPECT_EQ(d.colour, Black);
        EXPECT_TRUE(d.filled);
        EXPECT_EQ(d.fill, Red);
        EXPECT_EQ(d.penWidth, 1);
    }
}

TEST(ResultDrawing, JunctionColourMapRanksDiscsButNotLines)
{
    // The higher value belongs to the first junction, so drawing in input order would fail here.
    const float values[] = {0.5f, 0.0f};
    const std::vector<DrawItem> items = junctionColourMap(Chain, ChainJunctions, values);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(segmentsOf(items), (std::vector<Seen>{{'a', White, 1}, {'b', White, 1}, {'c', White, 1}}));
    const DrawItem &first = items[3];
    const DrawItem &last = items[4];
    EXPECT_EQ(first.cy, 600.0f) << "the less accessible junction goes underneath";
    EXPECT_EQ(first.fill, Blue);
    EXPECT_EQ(first.radius, 100.0f);
    EXPECT_EQ(last.cy, 100.0f);
    EXPECT_EQ(last.fill, Green);
    // Value 0.5 gives 10000 + 25000 under the root; the analysis drawing rounds its radii, this
    // map does not.
    EXPECT_EQ(last.radius, static_cast<float>(std::sqrt(35000.0))) << "unrounded, about 187.08";
    EXPECT_EQ(last.colour, Black);
    EXPECT_TRUE(last.filled);
}

TEST(ResultDrawing, LinesWithoutJunctionsGiveOnlyTheWhiteLines)
{
    // Empty junctions and values still leave one white segment for each line of Chain.
    EXPECT_EQ(junctionColourMap(Chain, {}, {}).size(), 3u);
    EXPECT_EQ(junctionAnalysisDrawing(Chain, {}, {}).size(), 3u);
    EXPECT_TRUE(junctionColourMap({}, {}, {}).empty());
}

} // namespace
} // namespace vesk
