/*
 * Checks the layout arithmetic of the main window without opening one: the layout functions take
 * sizes in twips and return rectangles. The command column stands left of the map, the guidance
 * panel starts to the right of it and moves with its width, and toPixels turns the results into
 * screen pixels.
 */
#include "layout_printers.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(MainLayoutTest, CommandColumnWithTheBuiltInMap)
{
    const ColumnLayout c = layoutCommandColumn(8955, 8955, LayoutConstants{});
    EXPECT_EQ(c.map, (TwipsRect{2200, 500, 8955, 8955}));
    // For this map the restored size is 500 twips wider (8955 + 500) and 850 higher (8955 + 850).
    EXPECT_EQ(c.restoreWidth, 9455);
    EXPECT_EQ(c.restoreHeight, 9805);

    const TwipsRect *column[] = {&c.Text1,    &c.Text2,    &c.Command1, &c.Command2, &c.Command8,
                                 &c.Command3, &c.Command4, &c.Command5, &c.Check1};
    // Each control is 750 high with a gap of 100 below it, so the tops go up by 850.
    const int tops[] = {500, 1350, 2200, 3050, 3900, 4750, 5600, 6450, 7300};
    for (std::size_t i = 0; i < std::size(column); ++i)
        EXPECT_EQ(*column[i], (TwipsRect{700, tops[i], 1250, 750})) << "control " << i;
    EXPECT_EQ(c.Image1, (TwipsRect{700, 8175, 1250, 1250}));
}

TEST(MainLayoutTest, GuidancePanelFollowsTheMapWidth)
{
    struct Case {
        const char *name;
        int mapWidth;
        int left;
        float previewScale;
    };
    const Case cases[] = {
        {"built-in map", 8955, 11405, 3300.0f / 8955.0f},
        {"400 x 300 picture", 6060, 8510, 3300.0f / 6060.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PanelLayout p = layoutGuidancePanel(c.mapWidth, 1250, LayoutConstants{});
        // The panel's left edge is the map width plus 2450: 8955 gives 11405 and 6060 gives 8510.
        // Controls follow one another with a gap of 100, apart from Text6, which starts where
        // Text5 ends (2910 + 1000 = 3910).
        EXPECT_EQ(p.Label1, (TwipsRect{c.left, 500, 3300, 510}));
        EXPECT_EQ(p.Text3, (TwipsRect{c.left, 1110, 3300, 1000}));
        EXPECT_EQ(p.Text4, (TwipsRect{c.left, 2210, 3300, 600}));
        EXPECT_EQ(p.Text5, (TwipsRect{c.left, 2910, 3300, 1000}));
        EXPECT_EQ(p.Text6, (TwipsRect{c.left, 3910, 3300, 500})) << "touches Text5";
        EXPECT_EQ(p.Text7, (TwipsRect{c.left, 4510, 3300, 1250}));
        EXPECT_EQ(p.Picture2, (TwipsRect{c.left, 5860, 3300, 3300}));
        EXPECT_EQ(p.Label2, (TwipsRect{c.left, 9260, 3300, 200}));
        EXPECT_EQ(previewScaleFor(p.Picture2.width, c.mapWidth), c.previewScale);
    }
}

TEST(MainLayoutTest, PixelRectsKeepTouchingEdgesTouching)
{
    const PanelLayout p = layoutGuidancePanel(8955, 1250, LayoutConstants{});
    const PixelRect text5 = toPixels(p.Text5);
    const PixelRect text6 = toPixels(p.Text6);
    // The shared edge at 3910 twips is 260.67 pixels, so both rectangles must round it to the same
    // pixel or a gap or an overlap would show.
    EXPECT_EQ(text5.y + text5.height, text6.y);
    EXPECT_EQ(toPixels({2200, 500, 8955, 8955}), (PixelRect{147, 33, 597, 597}));
    EXPECT_EQ(toPixels(p.Picture2).width, 220);
}

} // namespace
} // namespace vesk
