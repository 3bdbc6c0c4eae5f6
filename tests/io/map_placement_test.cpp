#include "io/map_placement.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(MapPlacement, TheExtentFillsTheWindowCentredWithYDown)
{
    const struct {
        const char *name;
        std::vector<PreciseLine> lines;
        AxialLine first; // the first line as drawn in a 9000 x 6000 twip window, margin 300
    } cases[] = {
        // 200 x 100 m: the width decides (8400 / 200 = 42 twips a metre), 900 spare above and below.
        {"wider than the window", {{1000, 500, 1200, 600}}, {300, 5100, 8700, 900}},
        // 100 x 200 m: the height decides (5400 / 200 = 27), 3150 spare left and right.
        {"taller than the window", {{0, 0, 100, 200}}, {3150, 5700, 5850, 300}},
        // A horizontal street alone: its length fills the width, on the middle line.
        {"one horizontal line", {{10, 7, 20, 7}}, {300, 3000, 8700, 3000}},
        // A single point: scale 1, in the centre.
        {"one point", {{5, 5, 5, 5}}, {4500, 3000, 4500, 3000}},
    };
    for (const auto &c : cases) {
        const MapPlacement placement = fitMapInto(c.lines, 9000, 6000, 300);
        EXPECT_EQ(placement.toMap(c.lines[0]), c.first) << c.name;
        const PreciseLine back = placement.toWorld(placement.toMap(c.lines[0]));
        EXPECT_NEAR(back.x1, c.lines[0].x1, 1e-3) << c.name;
        EXPECT_NEAR(back.y1, c.lines[0].y1, 1e-3) << c.name;
        EXPECT_NEAR(back.x2, c.lines[0].x2, 1e-3) << c.name;
        EXPECT_NEAR(back.y2, c.lines[0].y2, 1e-3) << c.name;
    }
}

} // namespace
} // namespace vesk
