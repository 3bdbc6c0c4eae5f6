/*
 * Drives line drawing on the map with mouse events and checks what each drag leaves in the project
 * state, the count text, the map and the small preview. A press sets Drawing to -1 and the pen to
 * Invert, moves shift a rubber band, and the release of the same button stores the line and sets
 * Drawing back to 0. Pictures are compared whole with ones painted separately, so stray pixels
 * fail a test too. Command5_Click empties the map between cases.
 */
#include "form1_test_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QTextEdit>

namespace vesk::test {
namespace {

using Form1DrawingTest = Form1Test;

// Paints the expected preview on a box of its own, white on black, by scaling both ends: with a
// scale of 3300 / 8955, x 3000 lands at about 1105. The box must match the real preview in size
// and colour, as whole images are compared.
QImage previewWith(std::initializer_list<AxialLine> lines, float scale)
{
    PictureBox expected;
    expected.setWidthTwips(3300);
    expected.setHeightTwips(3300);
    expected.setBackColor(Qt::black);
    for (const AxialLine &l : lines)
        expected.drawLine(l.x1 * scale, l.y1 * scale, l.x2 * scale, l.y2 * scale, Qt::white);
    return expected.image();
}

TEST_F(Form1DrawingTest, ADragStoresDrawsAndCountsOneLine)
{
    // Set by hand, so that the 0 checked below must come from the drag.
    form->state().JunctionsFound = 1;
    // Three points: press, move, release. Only the first and last may end up in the stored line.
    drag({{300, 450}, {1500, 900}, {3000, 1500}});

    const ProjectState &s = form->state();
    ASSERT_EQ(s.LineCount(), 1);
    EXPECT_EQ(s.Lines[0], (AxialLine{300, 450, 3000, 1500}));
    EXPECT_EQ(s.Drawing, 0);
    EXPECT_EQ(s.JunctionsFound, 0) << "a new line makes the junctions stale";
    EXPECT_EQ(form->ui().Text1->text(), QStringLiteral(" 1"));
    for (QTextEdit *box : {form->ui().Text3, form->ui().Text5, form->ui().Text6, form->ui().Text7})
        EXPECT_TRUE(box->toPlainText().isEmpty()) << box->objectName().toStdString();
    EXPECT_EQ(form->ui().Picture1->drawMode(), PictureBox::DrawMode::Copy);
    EXPECT_TRUE(form->ui().mnuUndo->isEnabled());

    // No trace of the rubber band: the map is the base map with the line in black.
    EXPECT_EQ(form->ui().Picture1->image(), mapWith({{300, 450, 3000, 1500}}));
    EXPECT_EQ(form->ui().Picture2->image(), previewWith({{300, 450, 3000, 1500}}, s.PreviewScale));
}

TEST_F(Form1DrawingTest, TheRubberBandFollowsThePointerAndLeavesTheMapUntouched)
{
    // Pressed without a release, to look at the state in the middle of a drag.
    QTest::mousePress(form->ui().Picture1, Qt::LeftButton, Qt::NoModifier, at(600, 600));
    EXPECT_EQ(form->ui().Text3->toPlainText(),
              QStringLiteral("This is the Map Window Where You Draw Axial Lines Using the Mouse."));
    EXPECT_EQ(form->ui().Text3->font().pointSize(), 12);
    EXPECT_EQ(form->state().Drawing, -1);
    EXPECT_EQ(form->ui().Picture1->drawMode(), PictureBox::DrawMode::Invert);

    // Two moves, because the fault to catch is a band left over from the first. Inverting the same
    // pixels twice restores them, so the old band goes if it is drawn once more before the new
    // one.
    QTest::mouseMove(form->ui().Picture1, at(4500, 1500));
    QTest::mouseMove(form->ui().Picture1, at(2400, 6000));
    // The base map with one inverted line, built without any earlier band.
    PictureBox expected;
    expected.setPicture(baseMap);
    expected.setDrawMode(PictureBox::DrawMode::Invert);
    expected.drawLine(600, 600, 2400, 6000);
    EXPECT_EQ(form->ui().Picture1->image(), expected.image()) << "only the current rubber band shows";
    EXPECT_EQ(form->state().LineCount(), 0);

    QTest::mouseRelease(form->ui().Picture1, Qt::LeftButton, Qt::NoModifier, at(2400, 6000));
    // The finished line is black on the base map, not inverted, so the last band must be gone as
    // well.
    EXPECT_EQ(form->ui().Picture1->image(), mapWith({{600, 600, 2400, 6000}}));
}

TEST_F(Form1DrawingTest, EveryButtonAndEveryEndingStoresTheLineAsDragged)
{
    // The points go to the drag as they are, the first as the press and the last as the release;
    // stored is the line that must come out.
    struct Case {
        const char *name;
        Qt::MouseButton button;
        std::vector<QPointF> points;
        AxialLine stored;
    };
    // Ends outside the map are kept unclipped: a release at (-450, 9900) is stored with exactly
    // these numbers. A click without a move gives a line whose two ends are equal.
    const Case cases[] = {
        {"left drag", Qt::LeftButton, {{150, 150}, {1500, 3000}}, {150, 150, 1500, 3000}},
        {"right drag", Qt::RightButton, {{150, 150}, {1500, 3000}}, {150, 150, 1500, 3000}},
        {"middle drag", Qt::MiddleButton, {{150, 150}, {1500, 3000}}, {150, 150, 1500, 3000}},
        {"click without a move", Qt::LeftButton, {{4500, 3000}}, {4500, 3000, 4500, 3000}},
        {"released left of and below the map", Qt::LeftButton, {{300, 8700}, {-450, 9900}}, {300, 8700, -450, 9900}},
        {"released beyond the right edge", Qt::LeftButton, {{8010, 150}, {12000, -300}}, {8010, 150, 12000, -300}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form->Command5_Click();
        drag(c.points, c.button);
        ASSERT_EQ(form->state().LineCount(), 1);
        EXPECT_EQ(form->state().Lines[0], c.stored);
        EXPECT_EQ(form->ui().Text1->text(), QStringLiteral(" 1"));
        EXPECT_EQ(form->ui().Picture1->image(), mapWith({c.stored}));
    }
    // The click's line has no length but still shows as a dot.
    form->Command5_Click();
    drag({{4500, 3000}});
    EXPECT_EQ(mapPixel(4500, 3000), Black);
}

TEST_F(Form1DrawingTest, MoveOrReleaseWithoutAPressChangesNothing)
{
    // A finished line first, so the stray events have a list, an end point and two pictures they
    // could spoil.
    drag({{150, 150}, {900, 900}});
    const ProjectState before = form->state();
    const QImage map = form->ui().Picture1->image();
    const QImage preview = form->ui().Picture2->image();

    QTest::mouseMove(form->ui().Picture1, at(3000, 3000));
    // The handlers are called directly, with buttons 1 and 2, so a release reaches them although
    // no press came before.
    form->Picture1_MouseMove(1, 0, 4500, 4500);
    form->Picture1_MouseUp(1, 0, 4500, 4500);
    form->Picture1_MouseUp(2, 0, 6000, 300);

    EXPECT_EQ(form->state().Lines, before.Lines);
    // X2 keeps the end of the finished drag; a stray move that tracked the pointer would change
    // it.
    EXPECT_EQ(form->state().X2, before.X2);
    EXPECT_EQ(form->state().Drawing, 0);
    EXPECT_EQ(form->ui().Picture1->image(), map);
    EXPECT_EQ(form->ui().Picture2->image(), preview);
    EXPECT_EQ(form->ui().Text1->text(), QStringLiteral(" 1"));
}

TEST_F(Form1DrawingTest, ASecondPressDuringADragIsIgnored)
{
    // The left button owns this drag. The right one is pressed and released within it, at other
    // places, and must neither move the start nor end the line.
    QTest::mousePress(form->ui().Picture1, Qt::LeftButton, Qt::NoModifier, at(300, 300));
    QTest::mouseMove(form->ui().Picture1, at(3000, 600));
    QTest::mousePress(form->ui().Picture1, Qt::RightButton, Qt::NoModifier, at(4500, 4500));
    QTest::mouseMove(form->ui().Picture1, at(3000, 3000));
    QTest::mouseRelease(form->ui().Picture1, Qt::RightButton, Qt::NoModifier, at(3000, 3000));
    EXPECT_EQ(form->state().Drawing, -1) << "only the first button's release ends the line";
    QTest::mouseMove(form->ui().Picture1, at(1500, 4500));
    QTest::mouseRelease(form->ui().Picture1, Qt::LeftButton, Qt::NoModifier, at(1500, 4500));

    ASSERT_EQ(form->state().LineCount(), 1);
    // Starts at the first press, not at (4500, 4500), and ends at the left release, not at (3000,
    // 3000).
    EXPECT_EQ(form->state().Lines[0], (AxialLine{300, 300, 1500, 4500}));
    EXPECT_EQ(form->ui().Picture1->drawMode(), PictureBox::DrawMode::Copy);
    EXPECT_EQ(form->ui().Picture1->image(), mapWith({{300, 300, 1500, 4500}}));
}

TEST_F(Form1DrawingTest, LinesAreNumberedInDrawingOrderAndCountedWithALeadingBlank)
{
    const AxialLine lines[] = {{150, 150, 1500, 150}, {150, 300, 1500, 300}, {150, 450, 1500, 450}};
    const char *counts[] = {" 1", " 2", " 3"};
    for (int i = 0; i < 3; ++i) {
        drag({{lines[i].x1, lines[i].y1}, {lines[i].x2, lines[i].y2}});
        EXPECT_EQ(form->ui().Text1->text(), QString::fromLatin1(counts[i]));
    }
    EXPECT_EQ(form->state().Lines, std::vector<AxialLine>(std::begin(lines), std::end(lines)));

    // The blank stands before zero as well, and larger numbers get no separator: 1234 gives "
    // 1234".
    EXPECT_EQ(Form1::countText(0), QStringLiteral(" 0"));
    EXPECT_EQ(Form1::countText(12), QStringLiteral(" 12"));
    EXPECT_EQ(Form1::countText(1234), QStringLiteral(" 1234"));
}

TEST_F(Form1DrawingTest, ThePreviewShowsTheLineScaledDown)
{
    // 4500 x 3300 / 8955 is about 1658 twips, pixel 110 of the preview.
    drag({{0, 0}, {4500, 4500}});
    EXPECT_EQ(previewPixel(1650, 1650), White);
    // Pixel 114, four beyond the scaled end at about 110, so the line must have stopped by here.
    EXPECT_EQ(previewPixel(1710, 1710), Black);

    // The far corner of the map lands at about (3278, 3278), just outside the
    // preview's inner area, so the line runs to its last pixel.
    drag({{0, 0}, {8895, 8895}});
    // 8895 x 3300 / 8955 is about 3277.9; the tolerance allows for float rounding.
    EXPECT_NEAR(form->state().X2 * form->state().PreviewScale, 3278.0f, 0.5f);
    EXPECT_EQ(previewPixel(3225, 3225), White);
    // Far off the diagonal that both drags follow, so it shows that the background stays black.
    EXPECT_EQ(previewPixel(3225, 150), Black);
}

} // namespace
} // namespace vesk::test
