/*
 * Exercises PictureBox through its public calls: lines and circles in copy and invert mode, the
 * split between picture and drawings, sizes and mouse signals. Coordinates go in and come out in
 * twips, 15 to the pixel, measured from the inner corner of the border, while the checks read
 * pixels from image(). Many tests draw on noisyPicture and compare whole images. The order of
 * calls matters in places, since setting the back colour erases drawings and a picture sets the
 * size of the box.
 */
#include "platform/picture_box.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace vesk {
namespace {

// A picture where no two neighbouring pixels agree, so any pixel changed
// twice, or missed, shows up.
QImage noisyPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // The fixed seed makes two calls of the same size give the same picture. The tests that
    // compare images from separate boxes depend on this.
    std::mt19937 random(42);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, 0xff000000u | (random() & 0xffffffu));
    return picture;
}

struct InvertCase {
    const char *name;
    int width;
    float x1, y1, x2, y2;
};

// ctest names the case by its name, not by its bytes.
void PrintTo(const InvertCase &c, std::ostream *os)
{
    *os << c.name;
}

class InvertModeTest : public ::testing::TestWithParam<InvertCase>
{
};

// Inverting is its own undo only if one drawing flips a pixel an odd number of times or not at
// all. The first drawing is checked pixel by pixel, the second by comparing the whole image with
// the start.
TEST_P(InvertModeTest, DrawingTwiceRestoresThePictureBitForBit)
{
    const InvertCase c = GetParam();
    PictureBox box;
    box.setPicture(noisyPicture(120, 90));
    const QImage before = box.image();

    box.setDrawMode(PictureBox::DrawMode::Invert);
    box.setDrawWidth(c.width);
    box.setForeColor(Qt::red); // ignored in invert mode
    box.drawLine(c.x1, c.y1, c.x2, c.y2);
    const QImage once = box.image();

    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (once.pixel(x, y) == before.pixel(x, y))
                continue;
            ++changed;
            // The mask drops the alpha byte. It is 0xff in both images, so in the complement it
            // would be 0 and no pixel could match.
            ASSERT_EQ(once.pixel(x, y) & 0xffffffu, ~before.pixel(x, y) & 0xffffffu)
                << "pixel " << x << "," << y << " is not the inverse";
        }
    }
    // A line that drew nothing would pass both other checks, so at least one pixel has to change.
    EXPECT_GT(changed, 0) << "the line left no mark";

    box.drawLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(box.image(), before);
}

// The picture is 1800 by 1350 twips. The off-grid case starts at 607 / 15 = 40.47 pixels, between
// two pixels. The points at (600, 600) have no length but must still mark pixel (40, 40). In the
// last case x2 - x1 is 6e38, more than a float can hold, so the length of a line cannot be worked
// out in float.
INSTANTIATE_TEST_SUITE_P(Widths, InvertModeTest,
                         ::testing::Values(InvertCase{"diagonal_1", 1, 30, 45, 1500, 1100},
                                           InvertCase{"diagonal_3", 3, 30, 45, 1500, 1100},
                                           InvertCase{"diagonal_11", 11, 30, 45, 1500, 1100},
                                           InvertCase{"steep_11_off_grid", 11, 607, 20, 700, 1301},
                                           InvertCase{"point_1", 1, 600, 600, 600, 600},
                                           InvertCase{"point_3", 3, 600, 600, 600, 600},
                                           InvertCase{"point_11", 11, 600, 600, 600, 600},
                                           InvertCase{"leaving_the_picture_11", 11, 900, 600, 4000, -2000},
                                           InvertCase{"to_a_million_pixels_out_1", 1, 900, 600, 1.5e7f, -1.5e7f},
                                           InvertCase{"to_1e30_twips_11", 11, 900, 600, 1e30f, -1e30f},
                                           InvertCase{"from_far_left_to_far_right_3", 3, -3e38f, 700, 3e38f, 700}),
                         [](const auto &info) { return std::string(info.param.name); });

// A segment running far out of the picture must show exactly what the same
// segment ending just past the edge shows: the raster engine is handed no
// coordinate it cannot take, and no rounding at the far end moves the part
// that is seen.
TEST(PictureBoxTest, FarEndsDrawTheVisiblePartAsANearEndDoes)
{
    // Distances at which a far end keeps the exact direction in float: a
    // million pixels (still handed over as it is), just beyond that, and far
    // beyond.
    const float distances[] = {1.5e7f, 16777216.0f, 1e20f, 1e30f, 3.4e38f};
    // Uses a fresh box each time, so that one drawing never lies on another. The points are
    // computed in double and rounded to float only when handed to drawLine, as a caller's
    // coordinates would be.
    const auto drawn = [](int width, QPointF from, QPointF to) {
        PictureBox box;
        box.setPicture(noisyPicture(120, 90));
        box.setDrawWidth(width);
        box.drawLine(float(from.x()), float(from.y()), float(to.x()), float(to.y()), Qt::black);
        return box.image();
    };
    for (const int width : {1, 2, 11}) {
        // One end inside, at pixel (60, 40), the other far out.
        const QPointF inside(900, 600);
        // The directions are level, upright or at 45 degrees. At 1e20 a float cannot hold the
        // added 900 or 600, but these directions survive that loss, so the visible part should not
        // move.
        for (const QPointF d : {QPointF(1, 0), QPointF(0, -1), QPointF(-1, 0), QPointF(1, 1), QPointF(-1, 1)}) {
            // 3000 twips are 200 pixels. From pixel (60, 40) that passes the edge of the 120 by 90
            // picture in each of these directions, so the near line already shows everything there
            // is to see.
            const QImage nearImage = drawn(width, inside, inside + d * 3000);
            for (const float far : distances)
                EXPECT_EQ(drawn(width, inside, inside + d * far), nearImage)
                    << "width " << width << ", direction " << d.x() << "," << d.y() << ", " << far << " twips";
        }
        // Both ends far out on either side, the line crossing the picture.
        const struct {
            QPointF through, direction;
        } crossings[] = {{{0, 600}, {1, 0}}, {{900, 0}, {0, 1}}, {{0, 0}, {1, 1}}};
        // The starting point is 0 along the direction of the line, so adding the distance rounds
        // nothing away. The first crossing keeps y at exactly 600 however far out its ends are.
        for (const auto &c : crossings) {
            const QImage nearImage = drawn(width, c.through - c.direction * 3000, c.through + c.direction * 3000);
            for (const float far : distances)
                EXPECT_EQ(drawn(width, c.through - c.direction * far, c.through + c.direction * far), nearImage)
                    << "width " << width << ", across " << c.direction.x() << "," << c.direction.y() << ", " << far
                    << " twips";
        }
    }
}

TEST(PictureBoxTest, ShapesThatCannotShowDrawNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // For a disc, a and b are the centre, c is the radius and d is unused. For a segment the four
    // are its two ends.
    const struct {
        const char *name;
        bool disc;
        float a, b, c, d;
    } cases[] = {
        {"segment wholly off to one side", false, 1e30f, 0, 1e30f, 1e30f},
        {"segment with a NaN end", false, 900, 600, nan, 600},
        {"segment with an infinite end", false, 900, 600, inf, -inf},
        {"point far out", false, -1e30f, -1e30f, -1e30f, -1e30f},
        {"disc far out", true, 1e30f, 1e30f, 150, 0},
        {"disc with a NaN centre", true, nan, 600, 150, 0},
        {"disc of infinite radius", true, 900, 600, inf, 0},
        {"disc of enormous radius", true, 900, 600, 1e30f, 0},
    };
    // Both modes are run because a shape that slips through would leave different marks: white in
    // copy mode, inverted pixels in invert mode. The solid fill makes a disc show over its whole
    // area, not only at its rim. The enormous disc is centred inside the picture and is still
    // expected to draw nothing.
    for (const auto mode : {PictureBox::DrawMode::Copy, PictureBox::DrawMode::Invert}) {
        for (const auto &c : cases) {
            PictureBox box;
            box.setPicture(noisyPicture(120, 90));
            const QImage before = box.image();
            box.setDrawMode(mode);
            box.setDrawWidth(5);
            box.setFillStyle(PictureBox::FillStyle::Solid);
            if (c.disc)
                box.drawCircle(c.a, c.b, c.c, Qt::white);
            else
                box.drawLine(c.a, c.b, c.c, c.d, Qt::white);
            EXPECT_EQ(box.image(), before) << c.name;
        }
    }
}

TEST(PictureBoxTest, CopyModeDrawsInThePenOrTheGivenColour)
{
    PictureBox box;
    box.setWidthTwips(100 * 15 + 4);
    box.setHeightTwips(60 * 15 + 4);
    // The back colour comes before the lines because setting it later would erase them.
    box.setBackColor(Qt::white);
    box.setForeColor(Qt::black);
    box.drawLine(150, 150, 1200, 150);
    box.drawLine(150, 600, 1200, 600, QColor(255, 0, 0));
    EXPECT_EQ(box.image().pixel(40, 10), qRgb(0, 0, 0));
    EXPECT_EQ(box.image().pixel(40, 40), qRgb(255, 0, 0));
    // A colour passed to drawLine holds for that call only and leaves the pen colour as it was.
    EXPECT_EQ(box.foreColor(), QColor(Qt::black));
    EXPECT_EQ(box.image().pixel(40, 25), qRgb(255, 255, 255));
}

TEST(PictureBoxTest, CircleIsFilledAndOutlined)
{
    PictureBox box;
    // This picture only gives the box its size, as its pixels are never filled. clearPicture then
    // drops it but keeps the size, leaving 60 by 60 pixels of the black back colour.
    box.setPicture(QImage(60, 60, QImage::Format_RGB32));
    box.setBackColor(Qt::black);
    box.clearPicture();
    box.setFillStyle(PictureBox::FillStyle::Solid);
    box.setFillColor(QColor(0, 0, 255));
    box.drawCircle(450, 450, 150, Qt::white); // centre (30, 30), radius 10 pixels

    const QImage image = box.image();
    EXPECT_EQ(image.pixel(30, 30), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(25, 30), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(30, 20), qRgb(255, 255, 255)) << "top of the rim";
    EXPECT_EQ(image.pixel(20, 30), qRgb(255, 255, 255)) << "left of the rim";
    EXPECT_EQ(image.pixel(30, 17), qRgb(0, 0, 0)) << "outside the circle";
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0));
}

// The 3-pixel rim and the solid fill overlap. If they were inverted one after the other, the
// shared pixels would be flipped twice and look untouched, so the disc has to be inverted as one
// shape. The points checked are the centre and the top and left of the rim, 10 pixels out.
TEST(PictureBoxTest, InvertedCircleInvertsEachPixelOnceAndUndoesItself)
{
    PictureBox box;
    box.setPicture(noisyPicture(60, 60));
    const QImage before = box.image();
    box.setDrawMode(PictureBox::DrawMode::Invert);
    box.setDrawWidth(3);
    box.setFillStyle(PictureBox::FillStyle::Solid);
    box.drawCircle(450, 450, 150, Qt::white);
    const QImage once = box.image();
    for (const QPoint p : {QPoint(30, 30), QPoint(30, 20), QPoint(20, 30)})
        EXPECT_EQ(once.pixel(p) & 0xffffffu, ~before.pixel(p) & 0xffffffu) << p.x() << "," << p.y();
    box.drawCircle(450, 450, 150, Qt::white);
    EXPECT_EQ(box.image(), before);
}

// The outer size is the picture plus a border on both sides, times 15. A width of 593 with a
// border of 2 gives 597 * 15 = 8955, and 459 with a border of 1 gives 461 * 15 = 6915.
TEST(PictureBoxTest, SizesInTwipsFollowThePictureAndTheBorder)
{
    PictureBox box;
    EXPECT_EQ(box.borderPixels(), 2);
    box.setPicture(QImage(593, 593, QImage::Format_RGB32));
    EXPECT_EQ(box.widthTwips(), 8955);
    EXPECT_EQ(box.heightTwips(), 8955);
    EXPECT_EQ(box.image().size(), QSize(593, 593));

    box.setPicture(QImage(400, 300, QImage::Format_RGB32));
    EXPECT_EQ(box.widthTwips(), 6060);
    EXPECT_EQ(box.heightTwips(), 4560);

    PictureBox flat;
    flat.setBorderPixels(1);
    flat.setPicture(QImage(459, 221, QImage::Format_RGB32));
    EXPECT_EQ(flat.widthTwips(), 6915);
    EXPECT_EQ(flat.heightTwips(), 3345);
}

TEST(PictureBoxTest, GrowingShowsTheBackColourAndKeepsTheDrawing)
{
    PictureBox box;
    box.setBackColor(QColor(10, 20, 30));
    // The 60 twips are the default border, 2 pixels on both sides, which leaves 20 by 20 pixels
    // inside.
    box.setWidthTwips(20 * 15 + 60);
    box.setHeightTwips(20 * 15 + 60);
    box.setForeColor(Qt::white);
    box.drawLine(0, 0, 0, 0);
    box.setWidthTwips(40 * 15 + 60);
    const QImage grown = box.image();
    ASSERT_EQ(grown.size(), QSize(40, 20));
    EXPECT_EQ(grown.pixel(0, 0), qRgb(255, 255, 255));
    // Column 35 lies in the strip added when the inner width went from 20 to 40 pixels, so it
    // shows the back colour. The point drawn before the change is still at (0, 0).
    EXPECT_EQ(grown.pixel(35, 10), qRgb(10, 20, 30));
}

// The box keeps a picture and, over it, what has been drawn since. image() shows both and
// picture() only the lower one, until makeImageThePicture turns the sum into the new picture. The
// steps build on one another, so their order matters.
TEST(PictureBoxTest, PictureOperations)
{
    PictureBox box;
    box.setBackColor(Qt::black);
    QImage base(30, 20, QImage::Format_RGB32);
    base.fill(qRgb(200, 100, 50));
    box.setPicture(base);
    EXPECT_TRUE(box.hasPicture());

    box.setForeColor(Qt::white);
    box.drawLine(15, 15, 15, 15);
    EXPECT_EQ(box.picture().pixel(1, 1), qRgb(200, 100, 50)) << "drawings are not the picture yet";
    box.makeImageThePicture();
    EXPECT_EQ(box.picture().pixel(1, 1), qRgb(255, 255, 255));

    // A new background colour erases drawings but keeps the picture.
    box.drawLine(150, 150, 150, 150);
    // The colour is already black, so the drawings are erased even when the value does not change.
    // The point at (10, 10) goes, while the one at (1, 1) stays because it became part of the
    // picture.
    box.setBackColor(Qt::black);
    EXPECT_EQ(box.image().pixel(10, 10), qRgb(200, 100, 50));
    EXPECT_EQ(box.image().pixel(1, 1), qRgb(255, 255, 255));

    QImage stamp(5, 5, QImage::Format_RGB32);
    stamp.fill(qRgb(0, 255, 0));
    box.paintPicture(stamp, 150, 75);
    EXPECT_EQ(box.image().pixel(10, 5), qRgb(0, 255, 0));
    EXPECT_EQ(box.image().pixel(9, 5), qRgb(200, 100, 50));

    // This removes the picture and the stamp painted on it, leaving the black back colour at the
    // old size.
    box.clearPicture();
    EXPECT_FALSE(box.hasPicture());
    EXPECT_EQ(box.image().size(), QSize(30, 20)) << "the size stays";
    EXPECT_EQ(box.image().pixel(10, 5), qRgb(0, 0, 0));
}

// Positions are taken from the inner corner, so the 2-pixel border comes off before the
// conversion: (12, 7) becomes (10, 5), or 150 and 75 twips. The release at (-8, 250) becomes (-10,
// 248), or -150 and 3720. The signals carry the button, the modifier keys and then x and y. Right
// is 2, middle is 4 and Shift is 1.
TEST(PictureBoxTest, MouseEventsArriveInTwipsFromTheInnerCorner)
{
    PictureBox box;
    box.setPicture(QImage(100, 100, QImage::Format_RGB32));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    QSignalSpy down(&box, &PictureBox::mouseDown);
    QSignalSpy move(&box, &PictureBox::mouseMove);
    QSignalSpy up(&box, &PictureBox::mouseUp);

    QTest::mousePress(&box, Qt::RightButton, Qt::ShiftModifier, QPoint(12, 7));
    QTest::mouseMove(&box, QPoint(50, 60));
    // Released far outside the box: the coordinates stay unclipped.
    QTest::mouseRelease(&box, Qt::RightButton, Qt::NoModifier, QPoint(-8, 250));

    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down.at(0).at(0).toInt(), 2);
    EXPECT_EQ(down.at(0).at(1).toInt(), 1);
    EXPECT_FLOAT_EQ(down.at(0).at(2).toFloat(), 150.0f);
    EXPECT_FLOAT_EQ(down.at(0).at(3).toFloat(), 75.0f);
    // The number of move events is not fixed, so only the last one is examined. The count is
    // asserted first because reading from an empty spy would be out of range.
    ASSERT_GE(move.count(), 1);
    EXPECT_EQ(move.last().at(0).toInt(), 2) << "moves carry the held button";
    EXPECT_FLOAT_EQ(move.last().at(2).toFloat(), 720.0f);
    EXPECT_FLOAT_EQ(move.last().at(3).toFloat(), 870.0f);
    ASSERT_EQ(up.count(), 1);
    EXPECT_FLOAT_EQ(up.at(0).at(2).toFloat(), -150.0f);
    EXPECT_FLOAT_EQ(up.at(0).at(3).toFloat(), 3720.0f);

    QTest::mouseClick(&box, Qt::MiddleButton, Qt::NoModifier, QPoint(2, 2));
    ASSERT_EQ(down.count(), 2);
    EXPECT_EQ(down.at(1).at(0).toInt(), 4);
    EXPECT_FLOAT_EQ(down.at(1).at(2).toFloat(), 0.0f);
}

} // namespace
} // namespace vesk
