/*
 * Runs the axial and the junction analysis on small maps and checks the values left in the project
 * state, the boxes shown and the pixels of the result windows. Lines come in by mouse drags or
 * straight into the state; Command3_Click then fills the line values and opens Form3,
 * Command4_Click the junction values and Form4. Command5_Click empties the map between cases that
 * share one form. The windows are held by guarded pointers that turn null on deletion, which the
 * tests use to tell a reused window from a new one or from none.
 */
#include "form1_test_fixture.h"

#include "windows/result_window.h"

#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextEdit>

#include <new>

namespace vesk::test {
namespace {

// a crosses b, b crosses c; d crosses only c.
const AxialLine A{300, 1500, 3000, 1500};
// Crosses A at (1500, 1500) and C at (1500, 3600). The pixel checks below are placed around these
// two points.
const AxialLine B{1500, 600, 1500, 4500};
const AxialLine C{300, 3600, 3000, 3600};
// Crosses C at (2700, 3600). It starts at y 3000, well below A at y 1500, so without C on the map
// it is unconnected.
const AxialLine D{2700, 3000, 2700, 4500};
// Lies at x 6000, while the other lines end at x 3000 or before, so it can cross none of them.
const AxialLine Alone{6000, 300, 6000, 900};

class Form1AnalysisTest : public Form1Test
{
protected:
    // Takes map coordinates in twips, 15 to a pixel: (1500, 3000) reads pixel (100, 200).
    QRgb resultPixel(ResultWindow *window, float xTwips, float yTwips) const
    {
        return window->Picture1->image().pixel(qRound(xTwips / 15), qRound(yTwips / 15));
    }

    // Whether a window has been closed (and so deleted).
    static bool gone(QPointer<ResultWindow> &window)
    {
        // Handles events while it waits, for up to a second, so a deletion put off to the event
        // loop can take place and set the pointer to null. The reference matters: the caller's own
        // pointer is watched.
        return QTest::qWaitFor([&] { return !window; }, 1000);
    }
};

// Starts with no junctions known, so the first run must find them itself: B's two crossings give
// the count " 2". The second run skips that step, which is why its texts differ.
TEST_F(Form1AnalysisTest, AxialAnalysisOfAChainFindsJunctionsFirstAndDrawsWidthsByValue)
{
    drawLines({A, B, C});
    form->Command3_Click();

    const ProjectState &s = form->state();
    EXPECT_EQ(s.JunctionsFound, 1);
    EXPECT_EQ(form->ui().Text2->text(), QStringLiteral(" 2"));
    // B is one step from both other lines, while A and C are two steps apart, so the middle line
    // gets 1 and the ends 0.
    EXPECT_EQ(s.LineAccess, (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(s.Access, (std::vector<float>{0, 1, 0}));
    // The junction step ran inside, so its texts replaced the analysis's own.
    EXPECT_EQ(form->ui().Text3->toPlainText(),
              QStringLiteral("In this Window, We Show the Intersections of Each Axial Lines with Every Other."));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(form->ui().Picture1->drawWidth(), 1);

    ASSERT_TRUE(form->ui().Form3);
    ResultWindow *window = form->ui().Form3;
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Picture1->widthTwips(), 8955);
    EXPECT_EQ(window->Picture1->heightTwips(), 8955);
    EXPECT_EQ(resultPixel(window, 1500, 3000), Red);
    // B is centred on pixel column 100, and 1560 twips is column 104. Eleven pixels reach five to
    // each side, so this one must be red.
    EXPECT_EQ(resultPixel(window, 1560, 3000), Red) << "the middle line is 11 pixels wide";
    EXPECT_EQ(resultPixel(window, 2250, 1500), Red);
    // Pixel row 102, two below line A on row 100: still background at a width of 1.
    EXPECT_EQ(resultPixel(window, 2250, 1530), Black) << "the end lines are 1 pixel wide";

    // Run again with the junctions known: the analysis's own texts stay.
    form->Command3_Click();
    EXPECT_EQ(form->ui().Text3->toPlainText(),
              QStringLiteral("In the New Window, We Show the Integration/Access Values of Each Axial Line."));
    EXPECT_EQ(form->ui().Text7->toPlainText(),
              QStringLiteral("It is the number of twists in each street segment from one line to any other summed "
                             "over all lines. It can be computed for a fixed number N of lines away from the line "
                             "in question"));
    EXPECT_EQ(form->ui().Form3, window) << "the open window is reused";

    // The colour map, pressed from the result window: ends blue and the middle red, 3 pixels wide.
    window->mnuSyntax_Click();
    EXPECT_EQ(resultPixel(window, 2250, 1500), Blue);
    EXPECT_EQ(resultPixel(window, 2250, 1515), Blue);
    EXPECT_EQ(resultPixel(window, 1500, 3000), Red);
}

TEST_F(Form1AnalysisTest, EveryRunBringsItsResultWindowForward)
{
    openBothResultWindows();
    for (int run = 0; run < 2; ++run) {
        for (bool axial : {true, false}) {
            SCOPED_TRACE(std::string(axial ? "axial" : "junctions") + (run == 0 ? "" : " again"));
            // The main window is made active first, so the wait below can succeed only if the run
            // itself brings the result window to the front. The second round repeats this with
            // windows already used by a run.
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            axial ? form->Command3_Click() : form->Command4_Click();
            QWidget *window = axial ? static_cast<QWidget *>(form->ui().Form3) : form->ui().Form4;
            ASSERT_TRUE(window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << "the result is left behind the main window";
        }
    }
}

TEST_F(Form1AnalysisTest, AxialWarningsAndGuard)
{
    // The boxes expected in order, whether Form3 must be open afterwards, and the line values; an
    // empty list means that no values were stored.
    struct Case {
        const char *name;
        std::vector<AxialLine> lines;
        QStringList texts;
        bool windowOpens;
        std::vector<float> values;
    };
    const QString disconnected = QStringLiteral(
        "I think you have an axial line disconnected from the rest of the system, I will proceed anyway");
    // One line stops at the guard without a window, yet an empty map passes with no box and opens
    // one. Unconnected lines only warn: A and B crossing beside D give 1, 1, 0.
    const Case cases[] = {
        {"one line", {A}, {"Only one axial line - enter more"}, false, {}},
        {"two cross, one alone", {A, B, D}, {disconnected}, true, {1, 1, 0}},
        {"none crosses",
         {A, C, Alone},
         {"I think you have 3 axial lines disconnected from the rest of the system (lines 1, 2, 3), I will proceed "
          "anyway"},
         true,
         {1, 1, 1}},
        {"no lines", {}, {}, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form->Command5_Click();
        // A window waiting for its deletion still counts as open. Handling these events now lets
        // Form3 turn null, so the check after the run cannot be met by a window of the case
        // before.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialogs.clearShown();
        for (const AxialLine &l : c.lines)
            drag({{l.x1, l.y1}, {l.x2, l.y2}});
        form->Command3_Click();
        EXPECT_EQ(dialogs.texts(), c.texts);
        for (const auto &shown : dialogs.shown())
            EXPECT_EQ(shown.title, QStringLiteral("Data Input Warning"));
        EXPECT_EQ(static_cast<bool>(form->ui().Form3), c.windowOpens);
        EXPECT_EQ(form->state().LineAccess, c.values);
        EXPECT_EQ(form->ui().Picture1->drawWidth(), 1);
    }
}

TEST_F(Form1AnalysisTest, OneWarningCountsAndNamesTheUnconnectedLines)
{
    // Short parallel streets that cross nothing, numbered first, then a
    // crossing pair.
    const auto map = [](int alone) {
        std::vector<AxialLine> lines;
        for (int k = 0; k < alone; ++k) {
            // One pixel row apart, from y 30 to 4515 for 300 lines, and at x 6000 to 6300, clear
            // of the crossing pair. Exactly the first lines up to the given count are therefore
            // unconnected.
            const float y = 30 + 15 * static_cast<float>(k);
            lines.push_back({6000, y, 6300, y});
        }
        lines.push_back(A);
        lines.push_back(B);
        return lines;
    };
    // A single line gets a wording without number or list, two are both named, and 300 show the
    // cut: the first 20 by number and the remaining 280 as a count.
    const struct {
        int alone;
        QString text;
    } cases[] = {
        {1, "I think you have an axial line disconnected from the rest of the system, I will proceed anyway"},
        {2, "I think you have 2 axial lines disconnected from the rest of the system (lines 1, 2), I will proceed "
            "anyway"},
        {300, "I think you have 300 axial lines disconnected from the rest of the system (lines 1, 2, 3, 4, 5, 6, "
              "7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 and 280 more), I will proceed anyway"},
    };
    form->ui().Check1->setChecked(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.alone);
        form->Command5_Click();
        dialogs.clearShown();
        // Set directly instead of dragged, which spares hundreds of mouse drags for the large
        // case.
        form->state().Lines = map(c.alone);
        form->Command3_Click();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::Message);
        EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Data Input Warning"));
        EXPECT_EQ(dialogs.shown()[0].text, c.text);
        ASSERT_TRUE(form->ui().Form3) << "the analysis goes on";
        // The unconnected lines get a value as well: 300 of them and the pair make 302.
        EXPECT_EQ(form->state().LineAccess.size(), static_cast<std::size_t>(c.alone + 2));
    }
}

TEST_F(Form1AnalysisTest, JunctionAnalysisDrawsWhiteLinesAndRedDiscsBySize)
{
    // Three junctions in a chain: (1500, 1500), (1500, 3600) and (2700, 3600). The middle one has
    // the value 1 and so the largest disc.
    drawLines({A, B, C, D});
    form->Command4_Click();

    EXPECT_EQ(form->state().JunctionAccess, (std::vector<float>{0, 1, 0}));
    EXPECT_TRUE(form->state().LineAccess.empty()) << "the axial values are not touched";
    ASSERT_TRUE(form->ui().Form4);
    ResultWindow *window = form->ui().Form4;
    EXPECT_EQ(resultPixel(window, 1500, 3600), Red);
    // About 212 twips from the centre: inside a radius of 245, but outside the 100 of an end
    // junction, so the size is really tested.
    EXPECT_EQ(resultPixel(window, 1500 + 210, 3600 + 30), Red) << "radius 245 for the middle junction";
    // About 170 twips away on the diagonal, beyond the radius of 100 and off both white lines,
    // which would otherwise colour the pixel.
    EXPECT_EQ(resultPixel(window, 1500 + 120, 1500 + 120), Black) << "radius 100 for an end junction";
    // On B between the two discs, which end near y 1600 and y 3355.
    EXPECT_EQ(resultPixel(window, 1500, 2550), White) << "the lines in white";
    EXPECT_EQ(form->ui().Text3->toPlainText(),
              QStringLiteral("In this Window, We Show the Intersections of Each Axial Lines with Every Other."));

    // The colour map: the middle junction red, the ends blue.
    window->mnuSyntax_Click();
    EXPECT_EQ(resultPixel(window, 1500 + 60, 3600 + 60), Red);
    EXPECT_EQ(resultPixel(window, 1500 + 45, 1500 + 45), Blue);
    EXPECT_EQ(resultPixel(window, 2700 + 45, 3600 + 45), Blue);

    // One junction only: the guard, nothing else.
    form->Command5_Click();
    drawLines({A, B});
    form->Command4_Click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{"Only one junction/node - enter more axial lines if you need this function"});
    // Form4 was open above, so null here shows both that clearing the map did away with it and
    // that the guarded run made no new one.
    EXPECT_FALSE(form->ui().Form4);
}

TEST_F(Form1AnalysisTest, TheProgressBarShowsBeyondThirtyItems)
{
    // The two sides of the limit: 30 lines leave the bar's range alone, 31 set it to 1 to 32.
    for (const int lines : {30, 31}) {
        SCOPED_TRACE(lines);
        form->Command5_Click();
        ProjectState &s = form->state();
        // One long line crossed by all the others.
        s.Lines.push_back({150, 150, 150, 8700});
        // The crossing lines reach y 8250 at most, before the long line ends at 8700, so each of
        // them meets it.
        for (int i = 1; i < lines; ++i)
            s.Lines.push_back({0, 150.0f + 270 * i, 3000, 150.0f + 270 * i});
        // Read afresh in each round, since a run beyond the limit leaves its own maximum behind.
        const int maximumBefore = form->ui().ProgressBar1->maximum();
        form->Command3_Click();
        EXPECT_FALSE(form->ui().ProgressBar1->isVisible());
        if (lines > 30) {
            EXPECT_EQ(form->ui().ProgressBar1->minimum(), 1);
            EXPECT_EQ(form->ui().ProgressBar1->maximum(), lines + 1);
        } else {
            EXPECT_EQ(form->ui().ProgressBar1->maximum(), maximumBefore);
        }
        EXPECT_EQ(form->ui().ProgressBar1->value(), lines) << "one step per depth level";
    }
}

TEST_F(Form1AnalysisTest, ResultWindowsAreMadeAfreshAfterClosingAndSaveTheirScores)
{
    drawLines({A, B, C});
    form->Command3_Click();
    // A second guarded pointer to the window, to see the object itself deleted; Form3 is then
    // checked on its own.
    QPointer<ResultWindow> first = form->ui().Form3;
    first->close();
    ASSERT_TRUE(gone(first));
    EXPECT_FALSE(form->ui().Form3);

    form->Command3_Click();
    ASSERT_TRUE(form->ui().Form3);
    EXPECT_EQ(resultPixel(form->ui().Form3, 1500, 3000), Red);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("scores.txt"));
    dialogs.chooseSave(file);
    form->ui().Form3->mnuAccessData_Click();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // One row a line, its number counted from 1 and then its value, each ended by carriage return
    // and line feed.
    EXPECT_EQ(written.readAll(), QByteArray("1,0\r\n2,1\r\n3,0\r\n"));

    // A line drawn since the analysis has no value yet: 0.
    drag({{6000, 300}, {6000, 600}});
    // The file exists from the first save, so this time replacing it must be allowed.
    dialogs.chooseSave(file).allowReplace();
    form->ui().Form3->mnuAccessData_Click();
    // A QFile that is open cannot be opened again, and reading on would continue at the old end,
    // so it is closed to read the new content from the start.
    written.close();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("1,0\r\n2,1\r\n3,0\r\n4,0\r\n"));
}

TEST_F(Form1AnalysisTest, MemoryRunningOutShowsABoxAndKeepsTheEarlierValues)
{
    const struct {
        void (Form1::*command)();
        const char *title;
        QPointer<ResultWindow> Form1Ui::*window;
    } commands[] = {
        {&Form1::Command3_Click, "Axial Line Analysis", &Form1Ui::Form3},
        {&Form1::Command4_Click, "Intersection Analysis", &Form1Ui::Form4},
    };
    ProjectState &s = form->state();
    // One long line crossed by 199 others: enough items for the engine to report
    // progress before it is done.
    s.Lines.push_back({150, 150, 150, 8700});
    for (int i = 1; i < 200; ++i)
        s.Lines.push_back({0, 150.0f + 40 * i, 3000, 150.0f + 40 * i});
    // Made-up values whose number does not fit 200 lines, so storing even a partial result would
    // show as a difference.
    s.LineAccess = {0.5f, 0.25f};
    s.JunctionAccess = {0.75f};
    s.Access = {0.125f};
    // A copy, while s refers to the live state that the commands work on.
    const ProjectState before = s;
    // The bar's first step after its start is where the memory runs out.
    QObject::connect(form->ui().ProgressBar1, &QProgressBar::valueChanged, [](int value) {
        // The start value 1 passes. The lambda runs directly inside the bar's signal, so the
        // exception leaves through the code that moved the bar, in the middle of the analysis. The
        // connection stays for both commands.
        if (value > 1)
            throw std::bad_alloc();
    });
    for (const auto &c : commands) {
        SCOPED_TRACE(c.title);
        dialogs.clearShown();
        (form.get()->*c.command)();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::FileError);
        EXPECT_EQ(dialogs.shown()[0].title, QString::fromLatin1(c.title));
        EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("There is not enough memory to analyse this map."));
        EXPECT_EQ(s.LineAccess, before.LineAccess);
        EXPECT_EQ(s.JunctionAccess, before.JunctionAccess);
        EXPECT_EQ(s.Access, before.Access);
        EXPECT_FALSE(form->ui().ProgressBar1->isVisible());
        EXPECT_FALSE(form->ui().*c.window) << "no result window for a run that failed";
        EXPECT_EQ(form->ui().Picture1->drawWidth(), 1);
    }
}

} // namespace
} // namespace vesk::test
