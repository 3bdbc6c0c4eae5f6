/*
 * Checks how the main window finds junctions, walks the user through a check of the axial lines,
 * and starts a new project. Lines are drawn with simulated mouse drags, a command's click handler
 * is called, and the results are read from the project state, the text boxes and the pixels of the
 * map and preview. Coordinates are in twips, 15 to a pixel, while the image helpers work in
 * pixels. The line check asks one question for each line and then whether to delete the rejected
 * ones, so its tests queue their answers in that order beforehand.
 */
#include "form1_test_fixture.h"

#include "windows/picture_store.h"
#include "windows/result_window.h"

#include <QLineEdit>
#include <QTextEdit>

#include <cmath>
#include <set>

namespace vesk::test {
namespace {

using Form1GeometryTest = Form1Test;

// Three parallel lines that never meet, so they give no junctions. At the usual preview scale,
// 3300 / 8955, they lie about 37 pixels apart, too far for a preview check on one to touch
// another.
const AxialLine LineA{300, 1500, 6000, 1500};
const AxialLine LineB{300, 3000, 6000, 3000};
const AxialLine LineC{300, 4500, 6000, 4500};

// The colours found in the map window's image at distances from a point
// between inner and outer (pixels).
std::set<QRgb> coloursAround(const QImage &image, QPointF centre, double inner, double outer)
{
    // A set, so one comparison can state that an area holds a single colour. It stays empty when
    // no pixel of the image falls within the ring.
    std::set<QRgb> colours;
    for (int y = qFloor(centre.y() - outer); y <= qCeil(centre.y() + outer); ++y) {
        for (int x = qFloor(centre.x() - outer); x <= qCeil(centre.x() + outer); ++x) {
            // The loops cover the square around the ring; the distance picks out the ring itself.
            const double d = std::hypot(x - centre.x(), y - centre.y());
            // Points beyond the image's edge are skipped, so a centre near the border is allowed.
            if (d >= inner && d <= outer && image.valid(x, y))
                colours.insert(image.pixel(x, y));
        }
    }
    return colours;
}

// Whether the preview shows the colour within a pixel of a point in map twips.
bool previewShows(const Form1 &form, float xTwips, float yTwips, QRgb colour)
{
    const QImage preview = form.ui().Picture2->image();
    const double s = form.state().PreviewScale;
    // Map twips are scaled down, then turned into pixels: (3150, 3000) at 3300 / 8955 is about
    // (77.4, 73.7) in the preview.
    const QPointF centre(xTwips * s / 15, yTwips * s / 15);
    // A radius of 1.5 takes in the neighbouring pixels, diagonal ones too, so rounding in the
    // drawing does not matter.
    return coloursAround(preview, centre, 0, 1.5).count(colour) > 0;
}

TEST_F(Form1GeometryTest, StreetIntersectionsNumbersMarksAndCountsTheJunctions)
{
    for (const AxialLine &l :
         {AxialLine{150, 1500, 3000, 1500}, AxialLine{1500, 150, 1500, 3000}, AxialLine{150, 2700, 3000, 2700}})
        drag({{l.x1, l.y1}, {l.x2, l.y2}});
    form->Command2_Click();

    const ProjectState &s = form->state();
    EXPECT_EQ(s.Junctions, (std::vector<Junction>{{1, 2, 1500, 1500}, {2, 3, 1500, 2700}}));
    EXPECT_EQ(s.JunctionsFound, 1);
    EXPECT_EQ(s.LineJunction(1, 1), 1);
    EXPECT_EQ(s.LineJunction(2, 2), 1);
    EXPECT_EQ(s.LineJunction(1, 2), 0);
    EXPECT_EQ(form->ui().Text2->text(), QStringLiteral(" 2"));
    EXPECT_EQ(form->ui().Text3->toPlainText(),
              QStringLiteral("In this Window, We Show the Intersections of Each Axial Lines with Every Other."));
    EXPECT_EQ(form->ui().Text5->toPlainText(),
              QStringLiteral("Street intersections occur where axial lines cross. The biggest problem is where "
                             "you get more than two lines intersecting"));
    EXPECT_EQ(form->ui().Text6->toPlainText(),
              QStringLiteral("In such a case you need to be careful and if necessary, redraw"));
    EXPECT_TRUE(form->ui().Text7->toPlainText().isEmpty());
    EXPECT_EQ(form->ui().Text5->font().pointSize(), 10);

    // Each mark: blue inside, a white rim about 100 twips out, the map beyond.
    const QImage map = form->ui().Picture1->image();
    for (const Junction &j : s.Junctions) {
        // Twips to image pixels: the marks are centred on (100, 100) and (100, 180).
        const QPointF centre(j.x / 15, j.y / 15);
        // Blue must be the only colour here, so the mark has to cover the lines crossing beneath
        // it.
        EXPECT_EQ(coloursAround(map, centre, 0, 5), std::set<QRgb>{Blue});
        // 100 twips are about 6.7 pixels, which falls inside this ring.
        EXPECT_TRUE(coloursAround(map, centre, 6, 7.5).count(White)) << "white rim";
        EXPECT_FALSE(coloursAround(map, centre, 8.5, 9.5).count(Blue)) << "nothing blue outside the mark";
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Form1GeometryTest, StreetIntersectionsWithoutJunctionsLeavesTheCountAlone)
{
    for (int lines = 0; lines <= 1; ++lines) {
        SCOPED_TRACE(lines);
        // Both rounds use the same form, so each begins with a new project.
        form->Command5_Click();
        if (lines == 1)
            drag({{300, 300}, {3000, 3000}});
        // A made-up count that the command would not produce here, so any write to the box shows.
        form->ui().Text2->setText(QStringLiteral(" 7"));
        const QImage before = form->ui().Picture1->image();
        form->Command2_Click();
        EXPECT_EQ(form->ui().Text2->text(), QStringLiteral(" 7"));
        EXPECT_EQ(form->state().JunctionCount(), 0);
        // The flag says that the search has run on the present lines, not that it found something.
        EXPECT_EQ(form->state().JunctionsFound, 1);
        EXPECT_EQ(form->ui().Picture1->image(), before) << "no mark drawn";
    }
}

// Shared steps for the check started by Command1_Click, which reviews the lines in drawing order.
class Form1LineCheckTest : public Form1Test
{
protected:
    void drawThreeLines()
    {
        for (const AxialLine &l : {LineA, LineB, LineC})
            drag({{l.x1, l.y1}, {l.x2, l.y2}});
    }

    void expectGuidanceEmptied()
    {
        for (QTextEdit *box : {form->ui().Text3, form->ui().Text5, form->ui().Text6, form->ui().Text7})
            EXPECT_TRUE(box->toPlainText().isEmpty()) << box->objectName().toStdString();
        EXPECT_EQ(form->ui().Picture1->drawWidth(), 1);
    }

    // The box titles of a full check: one question for each line, then the one about deleting.
    QStringList reviewTitles(int lines)
    {
        QStringList titles;
        for (int i = 0; i < lines; ++i)
            titles << QStringLiteral("Checking Each Axial Line");
        return titles << QStringLiteral("Deleting Line");
    }
};

// Runs the whole check for each mix of verdicts and compares state, counts, boxes, map and
// preview.
TEST_F(Form1LineCheckTest, ReviewThenDeleteOrKeep)
{
    struct Case {
        const char *name;
        std::initializer_list<bool> verdicts;
        bool deleteThem;
        std::vector<AxialLine> left;
        std::vector<QRgb> previewColours; // of lines A, B, C
    };
    // Rejecting only B and deleting leaves A and C on the map, yet B stays red in the preview.
    // Keeping the lines instead turns B white again. With all confirmed, a yes to deleting removes
    // nothing.
    const Case cases[] = {
        {"Yes No Yes, then delete", {true, false, true}, true, {LineA, LineC}, {White, Red, White}},
        {"Yes No Yes, then keep", {true, false, true}, false, {LineA, LineB, LineC}, {White, White, White}},
        {"all rejected, then delete", {false, false, false}, true, {}, {Red, Red, Red}},
        {"all confirmed", {true, true, true}, true, {LineA, LineB, LineC}, {White, White, White}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form->Command5_Click();
        drawThreeLines();
        form->Command2_Click(); // junctions found: the check must make them stale when it deletes
        dialogs.clearShown();

        // Answers are used up in the order queued: three verdicts first, then the reply about
        // deleting.
        dialogs.answers(c.verdicts);
        dialogs.answers({c.deleteThem});
        form->Command1_Click();

        const ProjectState &s = form->state();
        EXPECT_EQ(s.Lines, c.left);
        EXPECT_EQ(form->ui().Text1->text(), Form1::countText(static_cast<int>(c.left.size())));
        const bool deleted = c.left.size() < 3;
        // Deleting a line makes the junctions out of date, so the flag falls back to 0; with
        // nothing deleted it keeps the 1 set by Command2_Click.
        EXPECT_EQ(s.JunctionsFound, deleted ? 0 : 1);
        if (c.left.empty()) {
            EXPECT_EQ(form->ui().Text2->text(), QStringLiteral("0"));
            EXPECT_EQ(s.JunctionCount(), 0);
        }
        // The delete question comes even when every line was confirmed.
        EXPECT_EQ(dialogs.titles(), reviewTitles(3));
        EXPECT_EQ(dialogs.texts(), (QStringList{"Is the Position of the Axial Line Correct?",
                                                "Is the Position of the Axial Line Correct?",
                                                "Is the Position of the Axial Line Correct?",
                                                "Do You Want to Delete the Incorrect Axial Lines?"}));
        expectGuidanceEmptied();

        // The map: the clean base map with the lines left, 3 pixels wide.
        QImage expected;
        {
            PictureBox box;
            box.setPicture(baseMap);
            // The width has to be set before the lines are drawn, or the pixel by pixel comparison
            // with the map would fail.
            box.setDrawWidth(3);
            for (const AxialLine &l : c.left)
                box.drawLine(l.x1, l.y1, l.x2, l.y2, Qt::black);
            expected = box.image();
        }
        EXPECT_EQ(form->ui().Picture1->image(), expected);
        const AxialLine all[] = {LineA, LineB, LineC};
        // x 3150 is the middle of each line, and y1 serves for the whole line because all three
        // are level.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(previewShows(*form, 3150, all[i].y1, c.previewColours[static_cast<std::size_t>(i)]))
                << "line " << i + 1 << " in the preview";
    }
}

TEST_F(Form1LineCheckTest, TheLineUnderReviewShowsBlackAndARejectedOneRed)
{
    drawThreeLines();
    // The callback belongs to the answer queued last, so it runs while line B, the second, is in
    // question.
    dialogs.answerYes().answerNo().whileShown([this] {
        EXPECT_EQ(mapPixel(3150, 3000), Black);
        EXPECT_EQ(mapPixel(3150, 3015), Black) << "3 pixels wide";
        EXPECT_TRUE(previewShows(*form, 3150, 3000, White));
        EXPECT_EQ(form->ui().Text3->toPlainText(),
                  QStringLiteral("You Are Checking All Axial Lines for Correct Position and If Not, Redrawing."));
        EXPECT_EQ(form->ui().Text7->toPlainText(),
                  QStringLiteral("If you get a disconnected line message later, then this probably means you "
                                 "have unwittingly clicked the mouse in the drawing window and located a point - "
                                 "ignore it"));
    });
    // Now line C is in question, and B, just rejected, has changed from black to red on both the
    // map and the preview.
    dialogs.answerYes().whileShown([this] {
        EXPECT_EQ(mapPixel(3150, 3000), Red);
        EXPECT_TRUE(previewShows(*form, 3150, 3000, Red));
    });
    // The reply about deleting: no, so all three lines remain.
    dialogs.answerNo();
    form->Command1_Click();
    EXPECT_EQ(form->state().LineCount(), 3);
}

TEST_F(Form1LineCheckTest, OneLineOnlyWarns)
{
    drag({{300, 300}, {3000, 3000}});
    const QImage map = form->ui().Picture1->image();
    // With a single line the check stops at a warning: no question is asked and the map stays as
    // drawn, but the preview and the advice boxes are still cleared.
    form->Command1_Click();

    EXPECT_EQ(dialogs.titles(), QStringList{"Data Input Warning"});
    EXPECT_EQ(dialogs.texts(), QStringList{"Only one axial line - enter more"});
    EXPECT_EQ(dialogs.shown().front().kind, ScriptedDialogs::Kind::Message);
    EXPECT_EQ(form->state().Lines, (std::vector<AxialLine>{{300, 300, 3000, 3000}}));
    EXPECT_EQ(form->ui().Text1->text(), QStringLiteral(" 1"));
    EXPECT_EQ(form->ui().Picture1->image(), map);
    QImage black(form->ui().Picture2->image().size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(form->ui().Picture2->image(), black) << "the preview is emptied";
    expectGuidanceEmptied();
}

TEST_F(Form1LineCheckTest, NoLinesStillAsksAndResetsTheCounts)
{
    // With no lines there is nothing to review, and either reply to the delete question must lead
    // to the same result.
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "Yes" : "No");
        dialogs.clearShown();
        dialogs.answers({answer});
        form->Command1_Click();
        EXPECT_EQ(dialogs.titles(), QStringList{"Deleting Line"});
        EXPECT_EQ(form->ui().Text1->text(), QStringLiteral(" 0"));
        // The two boxes differ here: Text1 gets its count with a leading blank, Text2 a bare 0.
        EXPECT_EQ(form->ui().Text2->text(), QStringLiteral("0"));
        EXPECT_EQ(form->state().JunctionCount(), 0);
        EXPECT_EQ(form->ui().Picture1->image(), baseMap);
        expectGuidanceEmptied();
    }
}

TEST_F(Form1LineCheckTest, NoJunctionMarkIsLeftOnTheMap)
{
    const AxialLine across{150, 1500, 3000, 1500};
    const AxialLine down{1500, 150, 1500, 3000};
    for (const AxialLine &l : {across, down})
        drag({{l.x1, l.y1}, {l.x2, l.y2}});
    form->Command2_Click();
    // Two pixels right of and below the crossing at (1500, 1500): inside the mark but off both
    // lines. Without a mark here the rest of the test would prove nothing.
    ASSERT_EQ(mapPixel(1530, 1530), Blue);

    // Both lines are confirmed and deleting is refused, so the map is redrawn while the lines and
    // their junction stay.
    dialogs.answers({true, true, false});
    form->Command1_Click();
    EXPECT_EQ(form->ui().Picture1->image(), mapWith({across, down}, 3));
    EXPECT_EQ(form->state().JunctionCount(), 1) << "the junctions themselves stay";
}

TEST_F(Form1GeometryTest, ClearAndReloadStartsANewProject)
{
    for (const AxialLine &l : {AxialLine{150, 1500, 3000, 1500}, AxialLine{1500, 150, 1500, 3000}})
        drag({{l.x1, l.y1}, {l.x2, l.y2}});
    form->Command2_Click();
    form->Command3_Click();
    QPointer<ResultWindow> watch(form->ui().Form3);
    ASSERT_TRUE(watch);
    // A reference, so the checks after the click see the changed state, while before is a copy of
    // the old values.
    ProjectState &s = form->state();
    // Filled by hand, one value for each of the two lines and one for the junction, so that the
    // lists have something to lose.
    s.LineAccess = {1.0f, 0.5f};
    s.JunctionAccess = {1.0f};
    s.Access = {0.25f};
    const ProjectState before = s;
    // A paste of another size changed the map window.
    form->ui().Picture1->setWidthTwips(3000);
    form->ui().Picture1->setHeightTwips(2000);

    form->Command5_Click();

    EXPECT_TRUE(s.Lines.empty());
    EXPECT_TRUE(s.Junctions.empty());
    EXPECT_TRUE(s.LineAccess.empty());
    EXPECT_TRUE(s.JunctionAccess.empty());
    EXPECT_TRUE(s.Access.empty());
    EXPECT_EQ(s.JunctionsFound, 0);
    // What the new project keeps.
    EXPECT_EQ(s.PreviewScale, before.PreviewScale);
    EXPECT_EQ(s.SideMargin, before.SideMargin);
    EXPECT_EQ(s.RowPitch, before.RowPitch);
    EXPECT_EQ(s.ControlIndent, before.ControlIndent);
    EXPECT_EQ(s.X1, before.X1);
    EXPECT_EQ(s.Y2, before.Y2);
    EXPECT_EQ(s.Drawing, 0);

    EXPECT_EQ(form->ui().Picture1->widthTwips(), 8955);
    EXPECT_EQ(form->ui().Picture1->heightTwips(), 8955);
    EXPECT_EQ(form->ui().Picture1->image(), baseMap);
    QImage black(form->ui().Picture2->image().size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(form->ui().Picture2->image(), black);

    EXPECT_TRUE(form->ui().Text1->text().isEmpty());
    EXPECT_TRUE(form->ui().Text2->text().isEmpty());
    EXPECT_EQ(form->ui().Text3->toPlainText(),
              QStringLiteral("This is a New Project Where You Can Start Redrawing the Axial Map Again."));
    EXPECT_EQ(form->ui().Text3->font().pointSize(), 12);
    EXPECT_EQ(form->ui().Text4->toPlainText(), QStringLiteral("IMPORTANT ADVICE TO USERS"));
    for (QTextEdit *box : {form->ui().Text5, form->ui().Text6, form->ui().Text7})
        EXPECT_TRUE(box->toPlainText().isEmpty());
    EXPECT_FALSE(form->ui().mnuUndo->isEnabled());
    EXPECT_TRUE(dialogs.shown().empty()) << "no box";

    // The form lets go of its pointer at once, but the window is destroyed only when events are
    // processed, hence the wait on watch.
    EXPECT_FALSE(form->ui().Form3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watch; }, 1000)) << "the result window is closed";

    // Drawing works again straight away, and the count starts over at 1.
    drag({{300, 300}, {900, 900}});
    EXPECT_EQ(s.Lines, (std::vector<AxialLine>{{300, 300, 900, 900}}));
    EXPECT_EQ(form->ui().Text1->text(), QStringLiteral(" 1"));
}

} // namespace
} // namespace vesk::test
