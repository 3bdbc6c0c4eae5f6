/*
 * Drives the form through its button and menu handlers and checks what opening, saving and undoing
 * axial lines leave behind. A test draws lines by mouse, queues the answers that the scripted
 * dialogs will give, and then calls the handler, so the answers must be in place before the call.
 * Results are read back from the project state, the count in Text1 and the two pictures, which are
 * compared pixel for pixel with pictures drawn afresh from the expected lines.
 */
#include "form1_test_fixture.h"

#include "windows/result_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>

namespace vesk::test {
namespace {

// A and C are parallel and both cross B, at (1500, 1500) and (1500, 3600), so the three lines give
// two junctions and A with B gives one. Moving an end can change the junction counts expected
// below.
const AxialLine A{300, 1500, 3000, 1500};
const AxialLine B{1500, 600, 1500, 4500};
const AxialLine C{300, 3600, 3000, 3600};

class Form1LinesTest : public Form1Test
{
protected:
    // Returns the full path inside the temporary folder. The local QFile closes as the function
    // returns, which flushes the content before a handler opens the file.
    QString writeFile(const char *name, const QByteArray &content)
    {
        const QString file = folder.filePath(QString::fromLatin1(name));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return file;
    }

    // Builds the expected preview independently of the form's own drawing: white lines on black,
    // 3300 twips square. Only the scale comes from the form, so a wrong scale would not show up
    // here.
    QImage previewWith(std::initializer_list<AxialLine> lines) const
    {
        PictureBox expected;
        expected.setWidthTwips(3300);
        expected.setHeightTwips(3300);
        expected.setBackColor(Qt::black);
        const float s = form->state().PreviewScale;
        for (const AxialLine &l : lines)
            expected.drawLine(l.x1 * s, l.y1 * s, l.x2 * s, l.y2 * s, Qt::white);
        return expected.image();
    }

    QTemporaryDir folder;
};

TEST_F(Form1LinesTest, SavedLinesComeBackExactlyAndAnalyseTheSame)
{
    form->ui().Check1->setChecked(true);
    drawLines({A, B, C});
    form->Command3_Click();
    form->Command4_Click();
    // Copied by value, because the state these come from is cleared and analysed again before the
    // comparison.
    const std::vector<float> scores = form->state().LineAccess;
    const std::vector<float> junctionScores = form->state().JunctionAccess;
    ASSERT_EQ(junctionScores.size(), 2u);
    const QString file = folder.filePath(QStringLiteral("map.txt"));
    dialogs.chooseSave(file);
    form->mnuAxial_Click();

    // Clearing first means the lines checked below can only have come from the file.
    form->Command5_Click();
    dialogs.chooseOpen(file);
    form->mnuOpenLines_Click();

    const ProjectState &s = form->state();
    EXPECT_EQ(s.Lines, (std::vector<AxialLine>{A, B, C}));
    // The file brings back lines but no junctions; the analyses further down run from that state
    // without Command2 being clicked.
    EXPECT_EQ(s.JunctionsFound, 0);
    EXPECT_TRUE(s.Junctions.empty());
    EXPECT_EQ(form->ui().Text1->text(), QStringLiteral(" 3"));
    EXPECT_EQ(form->ui().Picture1->image(), mapWith({A, B, C}));
    EXPECT_EQ(form->ui().Picture2->image(), previewWith({A, B, C}));
    EXPECT_TRUE(form->ui().mnuUndo->isEnabled());

    form->Command3_Click();
    form->Command4_Click();
    EXPECT_EQ(form->state().LineAccess, scores);
    EXPECT_EQ(form->state().JunctionAccess, junctionScores);
    // The open dialog is still the last one shown, so neither analysis put up a message.
    EXPECT_EQ(dialogs.shown().back().kind, ScriptedDialogs::Kind::Open);
}

TEST_F(Form1LinesTest, ReplacingLinesAsksFirst)
{
    const QString file = writeFile("one.csv", "Ref,x1,y1,x2,y2\n1,150,150,1500,1500\n");
    drawLines({A});
    dialogs.chooseOpen(file).answerNo();
    form->mnuOpenLines_Click();
    EXPECT_EQ(form->state().Lines, std::vector<AxialLine>{A}) << "No changes nothing";
    // With Check1 left unchecked a message precedes the file dialog, and the question comes only
    // after a file is chosen: message, open, yes or no.
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Opening Axial Lines"));
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("Text (*.txt)|*.txt|Comma separated (*.csv)|*.csv"));
    EXPECT_EQ(dialogs.shown()[2].kind, ScriptedDialogs::Kind::YesNo);
    EXPECT_EQ(form->ui().Picture1->image(), mapWith({A}));

    dialogs.chooseOpen(file).answerYes();
    form->mnuOpenLines_Click();
    // The heading row is skipped and the Ref column dropped, so "1,150,150,1500,1500" becomes one
    // line, which replaces A instead of joining it.
    EXPECT_EQ(form->state().Lines, (std::vector<AxialLine>{{150, 150, 1500, 1500}}));
    EXPECT_EQ(form->ui().Picture1->image(), mapWith({{150, 150, 1500, 1500}}));
    EXPECT_EQ(form->ui().Text1->text(), QStringLiteral(" 1"));
}

TEST_F(Form1LinesTest, AFaultyFileIsNamedAndChangesNothing)
{
    form->ui().Check1->setChecked(true);
    // The first row is good and the second has x for a number. The error must point at row 2, and
    // the good row must not be taken either.
    const QString file = writeFile("broken.txt", "1,0,0,10,10\r\n2,5,5,x,7\r\n");
    drawLines({A, B});
    const QImage map = form->ui().Picture1->image();

    dialogs.chooseOpen(file);
    form->mnuOpenLines_Click();
    // Just the open dialog and the error: the file is read before the question about replacing
    // lines, which is never reached.
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].kind, ScriptedDialogs::Kind::FileError);
    EXPECT_TRUE(dialogs.shown()[1].text.contains(file + ":2")) << dialogs.shown()[1].text.toStdString();
    EXPECT_EQ(form->state().Lines, (std::vector<AxialLine>{A, B}));
    EXPECT_EQ(form->ui().Picture1->image(), map);

    dialogs.clearShown();
    dialogs.cancelOpen();
    form->mnuOpenLines_Click();
    EXPECT_EQ(dialogs.shown().size(), 1u) << "Cancel is silent";
}

TEST_F(Form1LinesTest, UndoRemovesTheNewestLinesDownToNone)
{
    EXPECT_FALSE(form->ui().mnuUndo->isEnabled());
    // Called directly because a disabled action ignores trigger(); the handler itself must cope
    // with an empty list.
    form->mnuUndo_Click();
    EXPECT_TRUE(form->state().Lines.empty());
    EXPECT_EQ(form->ui().Picture1->image(), baseMap);

    drawLines({A, B, C});
    form->Command2_Click();
    ASSERT_EQ(form->state().JunctionCount(), 2);
    form->ui().mnuUndo->trigger();

    // A reference to the live state, so the later checks through s see each further drag and undo.
    const ProjectState &s = form->state();
    EXPECT_EQ(s.Lines, (std::vector<AxialLine>{A, B}));
    // Removing C would leave only one of the two junctions, yet the count drops to 0: an undo
    // discards the whole search.
    EXPECT_EQ(s.JunctionsFound, 0);
    EXPECT_EQ(form->ui().Text1->text(), QStringLiteral(" 2"));
    EXPECT_EQ(form->ui().Picture1->image(), mapWith({A, B})) << "no trace of the line or the junction marks";
    EXPECT_EQ(form->ui().Picture2->image(), previewWith({A, B}));

    // A drag after an undo takes the freed number.
    drawLines({C});
    EXPECT_EQ(s.Lines, (std::vector<AxialLine>{A, B, C}));
    EXPECT_EQ(form->ui().Text1->text(), QStringLiteral(" 3"));
    form->mnuUndo_Click();

    form->mnuUndo_Click();
    form->mnuUndo_Click();
    EXPECT_TRUE(s.Lines.empty());
    // With no lines left the box is blank, not " 0".
    EXPECT_TRUE(form->ui().Text1->text().isEmpty());
    EXPECT_FALSE(form->ui().mnuUndo->isEnabled());
    EXPECT_EQ(form->ui().Picture1->image(), baseMap);

    drawLines({C});
    EXPECT_EQ(s.Lines, std::vector<AxialLine>{C});
    EXPECT_EQ(form->ui().Text1->text(), QStringLiteral(" 1"));
}

TEST_F(Form1LinesTest, ControlZUndoesButNotDuringADrag)
{
    // Qt fires a window's shortcuts only while that window is active.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    drawLines({A, B});
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->state().Lines, std::vector<AxialLine>{A});

    // The button stays down across the undo, so the drag is unfinished when the handler runs. Had
    // the undo gone through, A would be missing from the final picture.
    QTest::mousePress(form->ui().Picture1, Qt::LeftButton, Qt::NoModifier, at(600, 600));
    QTest::mouseMove(form->ui().Picture1, at(2400, 2400));
    form->mnuUndo_Click();
    EXPECT_EQ(form->state().Lines, std::vector<AxialLine>{A});
    QTest::mouseRelease(form->ui().Picture1, Qt::LeftButton, Qt::NoModifier, at(2400, 2400));
    EXPECT_EQ(form->ui().Picture1->image(), mapWith({A, {600, 600, 2400, 2400}}));
}

TEST_F(Form1LinesTest, ControlZUndoesWhereverTheFocusIs)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QWidget *const startUpFocus = QApplication::focusWidget();
    ASSERT_TRUE(startUpFocus);
    EXPECT_EQ(startUpFocus, form->ui().Text1);
    drawLines({A, B});
    ASSERT_EQ(QApplication::focusWidget(), startUpFocus) << "drawing leaves the focus where it was";
    // The key as the window system delivers it, to whatever has the focus.
    QTest::keyClick(form->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->state().Lines, std::vector<AxialLine>{A});

    // Qt's edit boxes claim Ctrl+Z for their own text undo when they have the focus, so each box
    // is tried in turn.
    const std::vector<QWidget *> boxes{form->ui().Text1, form->ui().Text2, form->ui().Text3, form->ui().Text4,
                                       form->ui().Text5, form->ui().Text6, form->ui().Text7};
    for (QWidget *box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        // Every pass starts from A alone, adds B and must end at A again, which keeps the passes
        // independent.
        drawLines({B});
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(form->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(form->state().Lines, std::vector<AxialLine>{A});
    }
    // The count boxes still take typing.
    form->ui().Text1->setFocus();
    // Only the ending is compared, since the box already holds the line count before the key
    // arrives.
    QTest::keyClick(form->windowHandle(), Qt::Key_7);
    EXPECT_TRUE(form->ui().Text1->text().endsWith(QLatin1Char('7')));
}

} // namespace
} // namespace vesk::test
