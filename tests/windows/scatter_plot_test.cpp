#include "form1_test_fixture.h"

#include "windows/scatter_plot_window.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

using ScatterPlotTest = Form1Test;

TEST_F(ScatterPlotTest, PlotsConnectivityAgainstIntegrationAndAClickedDotMarksItsLine)
{
    openBothResultWindows(); // a chain of three lines: the middle meets both ends
    ResultWindow *window = form->Form3;
    ASSERT_TRUE(window->mnuScatter && window->mnuScatter->isEnabled());
    EXPECT_FALSE(form->Form4->findChild<QAction *>(QStringLiteral("mnuScatter"))) << "axial lines only";
    window->mnuScatter->trigger();
    ScatterPlotWindow *plot = window->scatterPlot();
    ASSERT_TRUE(plot);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot));
    EXPECT_EQ(plot->xColumn->currentText(), QStringLiteral("Connectivity"));
    EXPECT_EQ(plot->yColumn->currentText(), QStringLiteral("Integration"));

    // Connectivity 1, 2, 1 against integration 0, 1, 0: one straight line.
    EXPECT_TRUE(plot->fit().valid);
    EXPECT_DOUBLE_EQ(plot->fit().slope, 1.0);
    EXPECT_DOUBLE_EQ(plot->fit().intercept, -1.0);
    EXPECT_DOUBLE_EQ(plot->fit().r2, 1.0);
    EXPECT_EQ(plot->fitText(), QStringLiteral("r\u00b2 = 1.0000 (n = 3)"));

    // A column against itself, then one with nothing to fit.
    plot->chooseColumns(1, 1);
    EXPECT_DOUBLE_EQ(plot->fit().r2, 1.0);
    plot->chooseColumns(0, 1);

    // The middle line's dot, clicked, marks line 2 over the map (not in it).
    const QPointF dot = plot->dotAt(1, plot->plot->size());
    EXPECT_EQ(plot->itemNear(dot + QPointF(2, 2), plot->plot->size()), 1);
    EXPECT_EQ(plot->itemNear(dot + QPointF(40, 40), plot->plot->size()), -1);
    QTest::mouseClick(plot->plot, Qt::LeftButton, Qt::NoModifier, dot.toPoint());
    const QImage shown = window->Picture1->shownImage();
    EXPECT_EQ(shown.pixel(100, 200), White) << "line 2 runs down x = 1500 twips";
    EXPECT_NE(window->Picture1->image().pixel(100, 200), White);
    EXPECT_NE(shown.pixel(40, 240), White) << "line 3 is not marked";

    QTemporaryDir folder;
    dialogs.chooseSave(folder.filePath("plot"));
    plot->saveSvg->click();
    QFile svg(folder.filePath("plot.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
    dialogs.chooseSave(folder.filePath("plot.png"));
    plot->savePicture->click();
    const QImage picture(folder.filePath("plot.png"));
    EXPECT_EQ(picture.size(), plot->plot->size());
    EXPECT_EQ(picture.pixel(dot.toPoint()), qRgb(255, 0, 0)) << "the chosen dot in red";
}

} // namespace
} // namespace vesk::test
