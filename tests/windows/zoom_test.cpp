#include "form1_test_fixture.h"

#include "platform/picture_box.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

class ZoomTest : public Form1Test
{
protected:
    // The widget position of a map point in twips at the map window's view.
    QPoint shownAt(float xTwips, float yTwips) const
    {
        const QPointF p = form->ui().Picture1->view().toWidget(QPointF(xTwips / 15, yTwips / 15));
        const int border = form->ui().Picture1->borderPixels();
        return QPoint(qRound(p.x()) + border, qRound(p.y()) + border);
    }

    QAction *action(QWidget *window, const char *name) const
    {
        return window->findChild<QAction *>(QLatin1String(name));
    }

    // Whether every quarter of an image holds a pixel of the colour.
    static bool inAllQuarters(const QImage &image, QRgb colour)
    {
        const int w = image.width() / 2, h = image.height() / 2;
        for (const QRect quarter : {QRect(0, 0, w, h), QRect(w, 0, w, h), QRect(0, h, w, h), QRect(w, h, w, h)}) {
            bool found = false;
            for (int y = quarter.top(); y <= quarter.bottom() && !found; ++y)
                for (int x = quarter.left(); x <= quarter.right() && !found; ++x)
                    found = image.pixel(x, y) == colour;
            if (!found)
                return false;
        }
        return true;
    }

    QTemporaryDir folder;
};

TEST_F(ZoomTest, ALineDrawnAt4xIsStoredInTheSameTwipsAsAt1x)
{
    drawLines({{1500, 1500, 4500, 3000}});
    // 4x, with the map point (100, 80) pixels at the window's corner.
    form->ui().Picture1->setView({4.0, QPointF(-400, -320)});
    const QPoint from = shownAt(1800, 1500), to = shownAt(2400, 2100);
    QTest::mousePress(form->ui().Picture1, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(form->ui().Picture1, shownAt(2000, 1700));
    QTest::mouseMove(form->ui().Picture1, to);
    QTest::mouseRelease(form->ui().Picture1, Qt::LeftButton, Qt::NoModifier, to);

    ASSERT_EQ(form->state().LineCount(), 2);
    EXPECT_EQ(form->state().Lines[1], (AxialLine{1800, 1500, 2400, 2100}));
    // The map's image at 1:1 holds the line exactly as one drawn at 1x.
    EXPECT_EQ(form->ui().Picture1->image(), mapWith({{1500, 1500, 4500, 3000}, {1800, 1500, 2400, 2100}}));
    // On screen it is drawn at the zoom, 1 pixel wide, the rubber band gone.
    const QImage shown = form->ui().Picture1->shownImage();
    const QPoint middle = shownAt(2100, 1800) - QPoint(2, 2);
    EXPECT_EQ(shown.pixel(middle), Black);
    EXPECT_NE(shown.pixel(middle + QPoint(2, 0)), Black);
}

TEST_F(ZoomTest, ViewMenuZoomsAndWholeMapReturnsToOneToOne)
{
    QAction *zoomIn = action(form.get(), "mnuZoomIn");
    QAction *zoomOut = action(form.get(), "mnuZoomOut");
    QAction *whole = action(form.get(), "mnuWholeMap");
    ASSERT_TRUE(zoomIn && zoomOut && whole);
    EXPECT_EQ(zoomIn->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Plus));
    EXPECT_EQ(zoomOut->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    EXPECT_EQ(whole->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));

    zoomIn->trigger();
    zoomIn->trigger();
    EXPECT_DOUBLE_EQ(form->ui().Picture1->view().scale, 4.0);
    zoomOut->trigger();
    EXPECT_DOUBLE_EQ(form->ui().Picture1->view().scale, 2.0);
    whole->trigger();
    EXPECT_TRUE(form->ui().Picture1->view().isIdentity());
    EXPECT_EQ(form->ui().Picture1->shownImage(), baseMap) << "the built-in map at 1:1, pixel for pixel";
}

TEST_F(ZoomTest, AMapLargerThanTheWindowArrivesWholeInTheMapAndResultWindows)
{
    // A grid reaching 12 times past the map window both ways.
    QFile file(folder.filePath("big.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    int n = 0;
    for (int i = 0; i <= 10; ++i) {
        const int at = 300 + i * 10000;
        file.write(QStringLiteral("%1,%2,300,%2,100300\r\n").arg(++n).arg(at).toLatin1());
        file.write(QStringLiteral("%1,300,%2,100300,%2\r\n").arg(++n).arg(at).toLatin1());
    }
    file.close();
    form->ui().Check1->setChecked(true);
    dialogs.chooseOpen(file.fileName());
    form->mnuOpenLines_Click();
    ASSERT_EQ(form->state().LineCount(), 22);

    const PictureBox &map = *form->ui().Picture1;
    const QRectF inner(QPointF(0, 0), QSizeF(map.image().size()));
    for (const AxialLine &l : form->state().Lines) {
        EXPECT_TRUE(inner.contains(map.view().toWidget(QPointF(l.x1 / 15, l.y1 / 15))));
        EXPECT_TRUE(inner.contains(map.view().toWidget(QPointF(l.x2 / 15, l.y2 / 15))));
    }
    EXPECT_TRUE(inAllQuarters(map.shownImage(), Black));
    // The preview shows the whole drawing too, not its top-left corner.
    const PictureBox &preview = *form->ui().Picture2;
    EXPECT_LT(preview.view().scale, 1.0);
    EXPECT_TRUE(inAllQuarters(preview.shownImage(), White));

    // The result windows show the map as the map window does.
    const auto sameView = [&](const PictureBox &result) {
        EXPECT_EQ(result.view().scale, map.view().scale);
        EXPECT_EQ(result.view().offset, map.view().offset);
    };
    form->Command3_Click();
    ASSERT_TRUE(form->ui().Form3);
    sameView(*form->ui().Form3->Picture1);
    EXPECT_TRUE(inAllQuarters(form->ui().Form3->Picture1->shownImage(), Red));

    form->Command4_Click();
    ASSERT_TRUE(form->ui().Form4);
    sameView(*form->ui().Form4->Picture1);
    EXPECT_TRUE(inAllQuarters(form->ui().Form4->Picture1->shownImage(), Red)) << "the junctions' discs";
}

} // namespace
} // namespace vesk::test
