/*
 * Draws a small street plan whose connectivity can be counted by hand, then picks measures from
 * the Colour Map Of submenu of both result windows. Triggering an action recolours that window's
 * picture and replaces its legend, and the test compares both with the expected bands. A further
 * line is drawn at the end to show that the next map is made from the current drawing.
 */
#include "form1_test_fixture.h"

#include "maps/colour_legend.h"
#include "maps/syntax_palette.h"

#include <QAction>
#include <QMenu>

#include <numeric>

namespace vesk::test {
namespace {

using MeasureMapsTest = Form1Test;

// The measures View, Colour Map Of lists as the submenu opens.
QList<QAction *> measuresOf(ResultWindow &window)
{
    QMenu *menu = window.mnuColourMapOf->menu();
    // The submenu is not popped up in the test, so the signal that announces its opening is sent
    // by hand before the actions are read.
    emit menu->aboutToShow();
    return menu->actions();
}

// Gives nullptr for a name that isn't listed, which the test also uses to show that a measure is
// absent.
QAction *measure(ResultWindow &window, const QString &name)
{
    for (QAction *action : measuresOf(window))
        if (action->text() == name)
            return action;
    return nullptr;
}

// Palette indices start at 1: colour 1 is the band of the highest values and colour 13 that of the
// lowest.
QRgb colourOf(int paletteIndex)
{
    const Rgb c = syntaxPalette()[static_cast<std::size_t>(paletteIndex - 1)];
    return qRgb(c.red, c.green, c.blue);
}

std::size_t itemsCounted(const ColourLegend &legend)
{
    // The start value is a std::size_t because accumulate adds up in the type of its start value;
    // a plain 0 would make the sum an int.
    return std::accumulate(legend.entries.begin(), legend.entries.end(), std::size_t{0},
                           [](std::size_t n, const LegendEntry &e) { return n + e.count; });
}

TEST_F(MeasureMapsTest, ColourMapOfAMeasureDrawsItsBandsAndLegend)
{
    // Line 1 meets three lines, line 2 two, lines 3, 4 and 5 one each.
    drawLines({{300, 1500, 6000, 1500},
               {1500, 600, 1500, 4500},
               {3000, 600, 3000, 4500},
               {5000, 600, 5000, 2500},
               {600, 4000, 2000, 4000}});
    form->ui().Check1->setChecked(true);
    form->Command3_Click();
    form->Command4_Click();
    ResultWindow &lines = *form->ui().Form3;
    ResultWindow &junctions = *form->ui().Form4;
    ASSERT_TRUE(lines.mnuColourMapOf->isEnabled());

    QStringList names;
    for (QAction *action : measuresOf(lines))
        names << action->text();
    for (const char *name :
         {"Connectivity", "Integration [HH]", "Integration [HH] R3", "Mean Depth", "Choice", "Line Length"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(measure(junctions, QStringLiteral("Line Length"))) << "junctions have no length";

    QAction *connectivity = measure(lines, QStringLiteral("Connectivity"));
    ASSERT_TRUE(connectivity);
    connectivity->trigger();
    // Connectivity 3 is red, 1 blue, 2 halfway (the band of 0.5).
    const QImage &image = lines.Picture1->image();
    EXPECT_EQ(image.pixel(40, 100), colourOf(1)) << "line 1";
    EXPECT_EQ(image.pixel(100, 250), colourOf(7)) << "line 2";
    EXPECT_EQ(image.pixel(200, 250), colourOf(13)) << "line 3";
    EXPECT_EQ(image.pixel(333, 60), colourOf(13)) << "line 4";
    EXPECT_EQ(image.pixel(100, 100), colourOf(1)) << "the most connected line is drawn last";

    const ColourLegend &legend = lines.legend();
    EXPECT_EQ(legend.measure, "Connectivity");
    ASSERT_EQ(legend.entries.size(), 13u);
    EXPECT_EQ(legendRangeText(legend.entries.front()), "2.917 and above");
    EXPECT_EQ(legendRangeText(legend.entries.back()), "below 1.083");
    EXPECT_EQ(legend.entries.front().count, 1u);
    EXPECT_EQ(legend.entries[6].count, 1u);
    EXPECT_EQ(legend.entries.back().count, 3u);
    EXPECT_TRUE(lines.mnuLegend->isEnabled());

    // The junction window maps its own items: one disc per junction.
    QAction *junctionDepth = measure(junctions, QStringLiteral("Mean Depth"));
    ASSERT_TRUE(junctionDepth);
    junctionDepth->trigger();
    EXPECT_EQ(junctions.legend().measure, "Mean Depth");
    EXPECT_EQ(itemsCounted(junctions.legend()), static_cast<std::size_t>(form->state().JunctionCount()));

    // A line drawn since is in the next map: the table follows the drawing.
    drawLines({{1800, 3800, 1800, 5500}});
    form->Command2_Click();
    measure(lines, QStringLiteral("Connectivity"))->trigger();
    EXPECT_EQ(itemsCounted(lines.legend()), 6u);
    EXPECT_EQ(lines.legend().entries[6].count, 2u) << "lines 2 and 5 now meet two lines";
}

} // namespace
} // namespace vesk::test
