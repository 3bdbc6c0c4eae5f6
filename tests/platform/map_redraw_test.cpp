/*
 * Checks that the faster ways of drawing a map give the same pixels as the plain ones. Segments
 * drawn as a batch are compared with the same segments drawn singly, in three views and again
 * after a redraw. A DrawingRecord that drops covered batches is compared with one given the
 * strokes of all the batches, and drawPixelLines is probed at single pixels. That function returns
 * false, leaving the image untouched, when the painter's state or the colour rules it out, so its
 * result has to be checked.
 */
#include "platform/drawing_record.h"
#include "platform/picture_box.h"
#include "platform/pixel_lines.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk {
namespace {

constexpr QRgb Black = 0xff000000u;
constexpr QRgb Red = 0xffff0000u;

// Segments in twips of every sort a map holds: widths 1 to 11, several
// colours, one of no length and one far off the window.
const std::vector<PictureBox::Segment> &mixedSegments()
{
    // At 15 twips to the pixel the first segment runs from pixel (10, 10) to (190, 90). The
    // segments cross in different colours, so a batch that changed their order would show other
    // colours at the crossings. The yellow one has both ends 6000 pixels out yet passes through
    // the window.
    static const std::vector<PictureBox::Segment> segments = {
        {150, 150, 2850, 1350, Qt::red, 5},       {300, 1200, 2700, 300, Qt::red, 1},
        {1500, 0, 1500, 1500, Qt::blue, 3},       {900, 900, 900, 900, Qt::green, 4},
        {-90000, 600, 90000, 750, Qt::yellow, 7}, {450, 300, 2400, 1200, Qt::blue, 11},
        {2000, 200, 2100, 1400, Qt::red, 2},      {1e7f, 1e7f, 1e7f + 300, 1e7f, Qt::red, 3},
    };
    return segments;
}

class MapRedrawTest : public ::testing::TestWithParam<ViewTransform>
{
protected:
    // Both boxes start from the same white 200 by 100 picture and the same view. The view is set
    // before anything is drawn, so the strokes are first shown through it rather than brought in
    // by a later redraw.
    void SetUp() override
    {
        for (PictureBox *box : {&one, &batch}) {
            QImage white(200, 100, QImage::Format_RGB32);
            white.fill(Qt::white);
            box->setPicture(white);
            box->setView(GetParam());
        }
    }

    PictureBox one, batch;
};

TEST_P(MapRedrawTest, SegmentsDrawnTogetherShowAsDrawnOneByOne)
{
    for (const PictureBox::Segment &s : mixedSegments()) {
        // The pen width is state of the box, unlike the colour, which goes with the call, so it
        // has to be set before each line.
        one.setDrawWidth(s.penWidth);
        one.drawLine(s.x1, s.y1, s.x2, s.y2, s.colour);
    }
    batch.drawSegments(mixedSegments());

    EXPECT_EQ(batch.image(), one.image()) << "the map at 1:1";
    EXPECT_EQ(batch.shownImage(), one.shownImage()) << "the view as drawn";
    // The batch has to leave the pen as the loop left it, at the last segment's width of 3, or
    // later lines would differ between the two ways.
    EXPECT_EQ(batch.drawWidth(), one.drawWidth());
    // Drawn again from the strokes, as a zoom or pan draws it.
    batch.setView(GetParam());
    one.setView(GetParam());
    EXPECT_EQ(batch.shownImage(), one.shownImage()) << "the view drawn again";
}

INSTANTIATE_TEST_SUITE_P(Views, MapRedrawTest,
                         ::testing::Values(ViewTransform{}, ViewTransform{0.5, QPointF(40, 20)},
                                           ViewTransform{3.0, QPointF(-150, -60)}),
                         [](const ::testing::TestParamInfo<ViewTransform> &info) {
                             // The identity is tested first because its scale is not below 1 and
                             // would otherwise fall through to the last name. Test names must be
                             // unique within the suite.
                             return info.param.isIdentity() ? std::string("OneToOne")
                                    : info.param.scale < 1  ? std::string("HalfSizePanned")
                                                            : std::string("ThreeTimesPanned");
                         });

// Builds a record whose strokes share one colour and width, one stroke per line and in the order
// given. Both the record under test and the reference record are built from it.
DrawingRecord batchOf(const std::vector<QLineF> &lines, const QColor &colour, int width)
{
    DrawingRecord record;
    for (const QLineF &l : lines) {
        DrawingRecord::Stroke s;
        s.from = l.p1();
        s.to = l.p2();
        s.colour = colour;
        s.penWidth = width;
        record.add(s);
    }
    return record;
}

// A new batch replaces the previous one only if it has the same lines and is at least as wide.
// Blue at 3 leaves red at 6 in place, giving 4 + 4 = 8 strokes. Green at 3 replaces blue, so the
// count stays 8, although its lines come in reverse order with their ends swapped. Yellow at 2 is
// too narrow to cover green and makes it 12.
TEST(DrawingRecordBatches, AColourMapDrawnAgainReplacesTheOneItCovers)
{
    const std::vector<QLineF> streets = {{10, 10, 190, 10}, {50, 0, 50, 100}, {20, 90, 180, 30}, {120, 5, 130, 95}};
    std::vector<QLineF> reversed;
    for (auto it = streets.rbegin(); it != streets.rend(); ++it)
        reversed.push_back(QLineF(it->p2(), it->p1())); // other order, other way round
    // Only the first line differs from the streets. Three matching lines and a greater width are
    // still not enough to replace a batch, so coverage is decided for the batch as a whole.
    const std::vector<QLineF> others = {{10, 20, 190, 20}, {50, 0, 50, 100}, {20, 90, 180, 30}, {120, 5, 130, 95}};

    struct Step {
        const char *what;
        std::vector<QLineF> lines;
        QColor colour;
        int width;
        std::size_t strokes;
    };
    const Step steps[] = {
        {"the result, wide", streets, Qt::red, 6, 4},
        {"a colour map: narrower, so the result's rims still show", streets, Qt::blue, 3, 8},
        {"the colour map again, the same lines", reversed, Qt::green, 3, 8},
        {"a narrower one covers nothing", streets, Qt::yellow, 2, 12},
        {"lines that differ cover nothing", others, Qt::cyan, 9, 16},
    };
    DrawingRecord record;
    for (const Step &step : steps) {
        DrawingRecord drawn = batchOf(step.lines, step.colour, step.width);
        // Taking a batch empties the record it came from, so the batch is built afresh for each
        // step here and again for the reference below.
        record.takeBatch(drawn);
        EXPECT_EQ(record.size(), step.strokes) << step.what;
        EXPECT_TRUE(drawn.isEmpty());
    }
    // The record shows what drawing every batch in turn shows.
    for (const ViewTransform &view : {ViewTransform{}, ViewTransform{2.0, QPointF(-30, -10)}}) {
        QImage got(200, 100, QImage::Format_RGB32), want(200, 100, QImage::Format_RGB32);
        // A new QImage has undefined pixels. Without the same fill in both images, the comparison
        // would depend on whatever lay where no stroke falls.
        got.fill(Qt::black);
        want.fill(Qt::black);
        DrawingRecord all;
        for (const Step &step : steps) {
            DrawingRecord b = batchOf(step.lines, step.colour, step.width);
            all.take(b);
        }
        QPainter gp(&got);
        record.render(gp, view, got.size(), true);
        gp.end();
        QPainter wp(&want);
        all.render(wp, view, want.size(), true);
        wp.end();
        EXPECT_EQ(got, want) << view.scale;
    }
}

TEST(PixelLines, ARunAcrossEachStepAndRoundEnds)
{
    struct Case {
        const char *what;
        QLineF line;
        int width;
        std::vector<QPoint> set, clear;
    };
    const Case cases[] = {
        {"level, 3 wide",
         {10, 10, 30, 10},
         3,
         {{20, 9}, {20, 10}, {20, 11}, {9, 10}, {31, 10}},
         {{20, 8}, {20, 12}, {7, 10}}},
        {"upright, 3 wide", {10, 10, 10, 30}, 3, {{9, 20}, {10, 20}, {11, 20}, {10, 9}}, {{8, 20}, {12, 20}, {10, 7}}},
        {"level, 2 wide: no round ends", {10, 10, 30, 10}, 2, {{20, 10}, {10, 10}, {30, 10}}, {{8, 10}, {32, 10}}},
        {"far off the image both ways", {-1e6, 40, 1e6, 40}, 3, {{0, 40}, {63, 39}, {63, 41}}, {{32, 43}}},
    };
    for (const Case &c : cases) {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        // A false result means that nothing was drawn, and the pixel checks below would then only
        // repeat that one failure.
        ASSERT_TRUE(drawPixelLines(painter, Qt::red, c.width, std::vector<QLineF>{c.line})) << c.what;
        painter.end();
        for (const QPoint &p : c.set)
            EXPECT_EQ(image.pixel(p), Red) << c.what << " at " << p.x() << "," << p.y();
        for (const QPoint &p : c.clear)
            EXPECT_EQ(image.pixel(p), Black) << c.what << " at " << p.x() << "," << p.y();
    }
}

TEST(PixelLines, LeftToThePainterWhereItsPixelsAreNotTheImagesOwn)
{
    QImage image(64, 64, QImage::Format_RGB32);
    const std::vector<QLineF> line = {{10, 10, 30, 10}};
    // Gives true only if the call reports that it did not draw and the pixel in the middle of the
    // line is still black. The image is shared by the cases, so it is filled again on each call.
    const auto refused = [&](auto prepare, const QColor &colour) {
        image.fill(Qt::black);
        QPainter painter(&image);
        prepare(painter);
        const bool drawn = drawPixelLines(painter, colour, 3, line);
        painter.end();
        return !drawn && image.pixel(20, 10) == Black;
    };
    EXPECT_TRUE(refused([](QPainter &p) { p.scale(2, 2); }, Qt::red)) << "a transformed painter";
    // The clip holds the whole line, which ends at x 30 with its cap at 31. It is refused because
    // a clip is set, not because the clip would cut it.
    EXPECT_TRUE(refused([](QPainter &p) { p.setClipRect(0, 0, 32, 32); }, Qt::red)) << "a clipped painter";
    EXPECT_TRUE(refused([](QPainter &) {}, QColor(255, 0, 0, 128))) << "a see-through colour";
    EXPECT_TRUE(refused([](QPainter &p) { p.setCompositionMode(QPainter::RasterOp_NotDestination); }, Qt::red))
        << "inverting";
}

} // namespace
} // namespace vesk
