/*
 * Colours the map in both result windows and checks the legend that comes with it, first as data
 * and then as pixels. mnuSyntax_Click has to run first, because the legend action is disabled
 * until a colour map exists. The band counts are worked out again from the access values in the
 * form's state and compared with the legend's entries. Triggering the action then changes what the
 * window shows and what it saves, while the map's own image stays free of the legend.
 */
#include "form1_test_fixture.h"

#include "maps/syntax_palette.h"

#include <QAction>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

using LegendTest = Form1Test;

// The middle of palette colour `index`'s swatch in the legend's corner.
QPoint swatchOf(int index)
{
    // Counts from 1 like the palette indices, 15 pixels to a row: colour 1 is at y = 34 and colour
    // 13 at 34 + 15 * 12 = 214.
    return QPoint(18, 34 + 15 * (index - 1));
}

QRgb rgbOf(const Rgb &c)
{
    return qRgb(c.red, c.green, c.blue);
}

TEST_F(LegendTest, ColourMapsGetALegendThatViewLegendShowsAndSavedPicturesKeep)
{
    openBothResultWindows();
    for (ResultWindow *window : {form->ui().Form3.data(), form->ui().Form4.data()}) {
        const bool axial = window == form->ui().Form3;
        EXPECT_FALSE(window->mnuLegend->isEnabled()) << "no colour map yet";
        window->mnuSyntax_Click();
        ASSERT_TRUE(window->mnuLegend->isEnabled());

        // The counts are those of the values the map was coloured by.
        const ColourLegend &legend = window->legend();
        EXPECT_EQ(legend.measure, axial ? "Integration of Axial Lines" : "Integration of Junctions");
        const std::vector<float> &values = axial ? form->state().LineAccess : form->state().JunctionAccess;
        const int n = axial ? form->state().LineCount() : form->state().JunctionCount();
        std::vector<std::size_t> counts(13, 0);
        for (int i = 1; i <= n; ++i) {
            const float v = valueAt(values, i);
            // paletteIndex gives 1 to 13 and the entries start at 0, hence the - 1. Items are
            // numbered from 1 too, which valueAt takes into account.
            const LegendEntry &entry = legend.entries[static_cast<std::size_t>(paletteIndex(v) - 1)];
            EXPECT_TRUE(entry.low <= v && v <= entry.high);
            ++counts[static_cast<std::size_t>(paletteIndex(v) - 1)];
        }
        for (std::size_t k = 0; k < 13; ++k)
            EXPECT_EQ(legend.entries[k].count, counts[k]);

        // Off until asked for: the window looks as it always did.
        EXPECT_EQ(window->Picture1->shownImage(), window->Picture1->image());
        window->mnuLegend->trigger();
        const QImage shown = window->Picture1->shownImage();
        EXPECT_EQ(shown.pixel(8, 8), White) << "the legend's panel";
        for (int index = 1; index <= 13; ++index)
            EXPECT_EQ(shown.pixel(swatchOf(index)), rgbOf(syntaxPalette()[index - 1])) << index;

        QTemporaryDir folder;
        const QString file = folder.filePath("with legend.png");
        dialogs.chooseSave(file);
        window->mnuMap_Click();
        const QImage saved(file);
        ASSERT_FALSE(saved.isNull());
        // The first and last swatches stand for the whole legend here; the loop above has already
        // compared all 13 on screen.
        EXPECT_EQ(saved.pixel(swatchOf(1)), rgbOf(syntaxPalette()[0]));
        EXPECT_EQ(saved.pixel(swatchOf(13)), rgbOf(syntaxPalette()[12]));

        window->mnuLegend->trigger();
        EXPECT_EQ(window->Picture1->shownImage(), window->Picture1->image()) << "toggled off again";
    }
}

} // namespace
} // namespace vesk::test
