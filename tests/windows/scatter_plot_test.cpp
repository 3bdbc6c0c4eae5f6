#include "form1_test_fixture.h"

#include "analysis/axial_measures.h"
#include "windows/scatter_plot_window.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

class ScatterPlotTest : public Form1Test
{
protected:
    // A tree of six lines: 6 - 5 - 2 - 1, with 3 and 4 hanging off line 1.
    void drawTree()
    {
        // The lines meet 3, 2, 1, 1, 2 and 1 others in turn. The uneven counts give a fit that is
        // neither perfect nor empty.
        drawLines({{300, 1500, 6000, 1500},
                   {1500, 600, 1500, 4500},
                   {3000, 600, 3000, 4500},
                   {5000, 600, 5000, 2500},
                   {600, 4000, 2000, 4000},
                   {1800, 3800, 1800, 5500}});
    }
};

TEST_F(ScatterPlotTest, PlotsConnectivityAgainstIntegrationAndAClickedDotMarksItsLine)
{
    drawTree();
    form->ui().Check1->setChecked(true);
    form->Command3_Click();
    form->Command4_Click();
    ResultWindow *window = form->ui().Form3;
    ASSERT_TRUE(window && form->ui().Form4);
    ASSERT_TRUE(window->mnuScatter && window->mnuScatter->isEnabled());
    EXPECT_FALSE(form->ui().Form4->findChild<QAction *>(QStringLiteral("mnuScatter"))) << "axial lines only";
    window->mnuScatter->trigger();
    ScatterPlotWindow *plot = window->scatterPlot();
    ASSERT_TRUE(plot);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot));
    EXPECT_EQ(plot->xColumn->currentText(), QStringLiteral("Connectivity"));
    EXPECT_EQ(plot->yColumn->currentText(), QStringLiteral("Integration [HH]"));
    EXPECT_GE(plot->xColumn->findText(QStringLiteral("Integration [HH] R3")), 0);
    EXPECT_GE(plot->xColumn->findText(QStringLiteral("Choice")), 0);

    // Its r^2 is the map's intelligibility as the core reports it.
    const ProjectState &state = form->state();
    // The reference is worked out apart from the plot, from the same lines in the same order and
    // the same junctions.
    std::vector<PreciseLine> lines;
    for (const AxialLine &l : state.Lines)
        lines.push_back(PreciseLine{l.x1, l.y1, l.x2, l.y2});
    MeasureOptions options;
    options.radii = {3};
    const MeasureTable table = axialMeasures(lines, state.Junctions, options);
    ASSERT_TRUE(table.summary.intelligibility);
    ASSERT_TRUE(plot->fit().valid);
    // One pair for each of the six lines, so no line was left out of the fit.
    EXPECT_EQ(plot->fit().pairs, 6u);
    EXPECT_NEAR(plot->fit().r2, *table.summary.intelligibility, 1e-12);
    // These bounds keep the comparison from passing on a trivial fit of 0 or 1.
    EXPECT_GT(plot->fit().r2, 0.1);
    EXPECT_LT(plot->fit().r2, 0.99);

    // A column against itself lies on one line.
    const int integration = plot->yColumn->currentIndex();
    plot->chooseColumns(integration, integration);
    EXPECT_DOUBLE_EQ(plot->fit().r2, 1.0);
    // Back to the first pair of columns, which the text of the clicked dot is checked against
    // below.
    plot->chooseColumns(plot->xColumn->findText(QStringLiteral("Connectivity")), integration);

    // Line 2's dot, clicked, marks it over the map (not in it).
    const QPointF dot = plot->dotAt(1, plot->plot->size());
    EXPECT_EQ(plot->itemNear(dot + QPointF(2, 2), plot->plot->size()), 1);
    // -1 means that no dot is near enough; 2 pixels off still finds the dot, 40 pixels off each
    // way does not.
    EXPECT_EQ(plot->itemNear(dot + QPointF(40, 40), plot->plot->size()), -1);
    EXPECT_TRUE(plot->chosenLine->text().isEmpty());
    QTest::mouseClick(plot->plot, Qt::LeftButton, Qt::NoModifier, dot.toPoint());
    // The chosen dot names its line and both of its values.
    ASSERT_EQ(plot->xColumn->currentText(), QStringLiteral("Connectivity"));
    EXPECT_TRUE(plot->chosenLine->text().startsWith(QStringLiteral("Line 2: Connectivity ")))
        << plot->chosenLine->text().toStdString();
    EXPECT_TRUE(plot->chosenLine->text().contains(plot->yColumn->currentText() + QLatin1Char(' ')));
    const QImage shown = window->Picture1->shownImage();
    EXPECT_EQ(shown.pixel(100, 200), White) << "line 2 runs down x = 1500 twips";
    EXPECT_NE(window->Picture1->image().pixel(100, 200), White);
    EXPECT_NE(shown.pixel(40, 100), White) << "line 1 is not marked";

    QTemporaryDir folder;
    dialogs.chooseSave(folder.filePath("plot"));
    plot->saveSvg->click();
    QFile svg(folder.filePath("plot.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
    dialogs.chooseSave(folder.filePath("plot.png"));
    plot->savePicture->click();
    const QImage picture(folder.filePath("plot.png"));
    // Saved at the widget's own size, so the dot's place on the screen is also its place in the
    // file.
    EXPECT_EQ(picture.size(), plot->plot->size());
    EXPECT_EQ(picture.pixel(dot.toPoint()), qRgb(255, 0, 0)) << "the chosen dot in red";
}

TEST_F(ScatterPlotTest, ADotChosenWhileZoomedIsSavedWhereItsLineAndDotAre)
{
    drawTree();
    form->ui().Check1->setChecked(true);
    form->Command3_Click();
    ResultWindow *window = form->ui().Form3;
    ASSERT_TRUE(window);
    window->mnuScatter->trigger();
    ScatterPlotWindow *plot = window->scatterPlot();
    ASSERT_TRUE(plot);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot));
    QTemporaryDir folder;
    // Saves the map under the given name and reads it back. Both images get one format, as QImage
    // would otherwise call them unequal.
    const auto saved = [&](const char *name) {
        dialogs.chooseSave(folder.filePath(QString::fromLatin1(name)));
        window->mnuMap_Click();
        return QImage(folder.filePath(QString::fromLatin1(name))).convertToFormat(QImage::Format_RGB32);
    };

    // Line 2 chosen in a plot window grown larger, over a map zoomed in and panned.
    plot->resize(plot->size() * 3 / 2);
    // Lets the pending resize events run, so that the plot has its new size before the dot's place
    // is worked out.
    QTest::qWait(0);
    // The view is set before the click, so the mark is made while the map is zoomed; a mark kept
    // in screen coordinates would land elsewhere in the saved map.
    window->Picture1->setView(ViewTransform{3.0, QPointF(-150, -300)});
    const QPointF dot = plot->dotAt(1, plot->plot->size());
    QTest::mouseClick(plot->plot, Qt::LeftButton, Qt::NoModifier, dot.toPoint());
    const QImage zoomed = saved("zoomed.png");
    window->Picture1->setView(ViewTransform{});
    const QImage whole = saved("whole.png");

    // The view was reset between the two saves with the mark left in place, so any difference
    // would come from the view.
    EXPECT_EQ(zoomed, whole) << "the saved map does not depend on the view";
    ASSERT_FALSE(zoomed.isNull());
    EXPECT_EQ(zoomed.pixel(100, 200), White) << "line 2 runs down x = 1500 twips";
    EXPECT_NE(zoomed.pixel(40, 100), White) << "line 1 is not marked";
    EXPECT_NE(window->Picture1->image().pixel(100, 200), White) << "marked over the map, not in it";

    dialogs.chooseSave(folder.filePath("plot.png"));
    plot->savePicture->click();
    const QImage picture(folder.filePath("plot.png"));
    EXPECT_EQ(picture.size(), plot->plot->size());
    EXPECT_EQ(picture.pixel(dot.toPoint()), qRgb(255, 0, 0)) << "the chosen dot in red, at the plot's size";
}

} // namespace
} // namespace vesk::test
