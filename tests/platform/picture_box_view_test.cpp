#include "platform/picture_box.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace vesk {
namespace {

constexpr QRgb Black = 0xff000000u;
constexpr QRgb White = 0xffffffffu;

// A white box of 200 x 100 pixels inside its 2-pixel border.
class PictureBoxViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QImage white(200, 100, QImage::Format_RGB32);
        white.fill(Qt::white);
        box.setPicture(white);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }

    int blackPixelsInColumn(const QImage &image, int x) const
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            count += image.pixel(x, y) == Black;
        return count;
    }

    PictureBox box;
};

TEST_F(PictureBoxViewTest, ZoomedViewRedrawsStrokesSharpAndKeepsTheImageAtOneToOne)
{
    box.drawLine(0, 750, 3000, 750, Qt::black); // y = 50 pixels, 1 pixel wide
    const QImage oneToOne = box.image();

    box.setView({4.0, QPointF(-100, 0)});
    const QImage shown = box.shownImage();
    ASSERT_EQ(shown.size(), QSize(200, 100));
    // Map y 50 lies at widget y 100: off the bottom. A line at 20 px lies at 80.
    box.drawLine(0, 300, 3000, 300, Qt::black);
    const QImage after = box.shownImage();
    EXPECT_EQ(blackPixelsInColumn(after, 50), 1) << "a 1-pixel pen stays 1 pixel at 4x, not a stretched 4";
    EXPECT_EQ(after.pixel(50, 80), Black);
    EXPECT_EQ(after.pixel(50, 79), White);

    // The persistent image is still the map at 1:1, with the new line in it.
    QImage expected = oneToOne;
    for (int x = 0; x <= 199; ++x)
        expected.setPixel(x, 20, Black);
    EXPECT_EQ(box.image(), expected);

    // Back at the identity view the box shows its image, pixel for pixel.
    box.setView({});
    EXPECT_EQ(box.shownImage(), box.image());
}

TEST_F(PictureBoxViewTest, RubberBandLeavesNoStrokesBehindAtAnyZoom)
{
    box.setView({2.0, QPointF(-50, -20)});
    const QImage before = box.shownImage();
    box.setDrawMode(PictureBox::DrawMode::Invert);
    const QPointF ends[] = {{300, 300}, {900, 450}, {1500, 1200}, {2400, 600}};
    box.drawLine(150, 150, 150, 150);
    QPointF last(150, 150);
    for (const QPointF &end : ends) {
        box.drawLine(150, 150, float(last.x()), float(last.y()));
        box.drawLine(150, 150, float(end.x()), float(end.y()));
        last = end;
    }
    box.drawLine(150, 150, float(last.x()), float(last.y()));
    EXPECT_EQ(box.shownImage(), before) << "the shown view is restored";
    box.setView({2.0, QPointF(-40, -20)});
    box.setView({2.0, QPointF(-50, -20)});
    EXPECT_EQ(box.shownImage(), before) << "and a fresh render of it draws nothing left over";
}

TEST_F(PictureBoxViewTest, MouseArrivesInMapTwipsAtAnyView)
{
    QSignalSpy down(&box, &PictureBox::mouseDown);
    box.setView({4.0, QPointF(-40, -8)});
    // Widget (42, 22) is inner (40, 20): map pixel (80 / 4, 28 / 4) = (20, 7).
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(42, 22));
    ASSERT_EQ(down.count(), 1);
    EXPECT_FLOAT_EQ(down.at(0).at(2).toFloat(), 300.0f);
    EXPECT_FLOAT_EQ(down.at(0).at(3).toFloat(), 105.0f);
}

TEST_F(PictureBoxViewTest, WheelZoomsAboutThePointerAndMiddleDragPans)
{
    const QPointF pointer(62, 32); // inner (60, 30)
    QWheelEvent wheel(pointer, box.mapToGlobal(pointer), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&box, &wheel);
    EXPECT_DOUBLE_EQ(box.view().scale, 1.5625) << "two notches of 1.25";
    const QPointF under = box.view().toMap(QPointF(60, 30));
    EXPECT_NEAR(under.x(), 60, 1e-9) << "the map point under the pointer stays there";
    EXPECT_NEAR(under.y(), 30, 1e-9);

    QSignalSpy down(&box, &PictureBox::mouseDown);
    const QPointF before = box.view().offset;
    // Without Ctrl the middle button draws as any other; with it, it pans.
    QTest::mousePress(&box, Qt::MiddleButton, Qt::ControlModifier, QPoint(100, 50));
    QTest::mouseMove(&box, QPoint(110, 45));
    QTest::mouseRelease(&box, Qt::MiddleButton, Qt::ControlModifier, QPoint(110, 45));
    EXPECT_EQ(down.count(), 0) << "a pan draws nothing";
    EXPECT_EQ(box.view().offset - before, QPointF(10, -5));
}

TEST_F(PictureBoxViewTest, DiscsKeepTheirScreenSizeZoomedInAndShrinkZoomedOut)
{
    box.setDrawWidth(1);
    box.drawCircle(1500, 750, 150, Qt::black); // centre (100, 50), radius 10 pixels
    const int atOneToOne = blackPixelsInColumn(box.shownImage(), 100);
    ASSERT_GT(atOneToOne, 0);
    const auto centredAt = [&](double scale) {
        box.setView({scale, QPointF(100 - 100 * scale, 50 - 50 * scale)}); // the centre stays put
        return box.shownImage();
    };
    const QImage zoomedIn = centredAt(4.0);
    EXPECT_EQ(blackPixelsInColumn(zoomedIn, 100), atOneToOne);
    EXPECT_EQ(zoomedIn.pixel(110, 50), Black);
    EXPECT_EQ(zoomedIn.pixel(113, 50), White);
    // At a quarter the disc is a quarter: radius 2.5 pixels.
    const QImage zoomedOut = centredAt(0.25);
    EXPECT_EQ(zoomedOut.pixel(110, 50), White);
    EXPECT_EQ(zoomedOut.pixel(100, 40), White);
    bool near = false;
    for (int y = 46; y <= 54; ++y)
        near = near || zoomedOut.pixel(100, y) == Black;
    EXPECT_TRUE(near) << "the small disc is drawn about its centre";
}

// A print on a page of the box's line colour draws those lines in the other of
// black and white; a box with a picture keeps its colours, the picture being
// the ground they lie on.
TEST(PictureBoxPrintTest, APageColourOfItsOwnKeepsEveryLineInSight)
{
    PictureBox box;
    box.setBackColor(Qt::black);
    box.setWidthTwips(100 * 15 + 60);
    box.setHeightTwips(50 * 15 + 60);
    box.drawLine(0, 300, 1500, 300, Qt::white); // y = 20 pixels
    box.drawLine(0, 600, 1500, 600, Qt::red); // y = 40
    const auto printed = [&](const QColor &page) {
        QImage image(100, 50, QImage::Format_RGB32);
        QPainter painter(&image);
        box.renderMap(painter, ViewTransform(), image.size(), true, page);
        return image;
    };
    const QImage white = printed(Qt::white);
    EXPECT_EQ(white.pixel(50, 20), Black);
    EXPECT_EQ(white.pixel(50, 40), 0xffff0000u);
    EXPECT_EQ(white.pixel(50, 30), White);
    const QImage black = printed(Qt::black);
    EXPECT_EQ(black.pixel(50, 20), White);
    EXPECT_EQ(black.pixel(50, 30), Black);
}

TEST_F(PictureBoxViewTest, WholeMapFitsEverythingDrawnAndIsTheIdentityForAMapThatFits)
{
    box.drawLine(150, 150, 2850, 1350, Qt::black);
    box.showWholeMap();
    EXPECT_TRUE(box.view().isIdentity()) << "a map inside the box is shown as it is";

    // A frame four times the box: each of its edges stays on screen.
    const float w = 12000, h = 6000; // pixel (800, 400)
    box.drawLine(0, 0, w, 0, Qt::black);
    box.drawLine(w, 0, w, h, Qt::black);
    box.drawLine(w, h, 0, h, Qt::black);
    box.drawLine(0, h, 0, 0, Qt::black);
    box.showWholeMap();
    EXPECT_LT(box.view().scale, 0.25);
    const QImage shown = box.shownImage();
    const QRect inside(QPoint(0, 0), shown.size());
    for (const QPointF edgeMiddle : {QPointF(400, 0), QPointF(800, 200), QPointF(400, 400), QPointF(0, 200)}) {
        const QPoint at = box.view().toWidget(edgeMiddle).toPoint();
        ASSERT_TRUE(inside.contains(at)) << at.x() << "," << at.y();
        bool black = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                black = black || (inside.contains(at + QPoint(dx, dy)) && shown.pixel(at + QPoint(dx, dy)) == Black);
        EXPECT_TRUE(black) << "the edge through " << edgeMiddle.x() << "," << edgeMiddle.y() << " is drawn";
    }
}

} // namespace
} // namespace vesk
