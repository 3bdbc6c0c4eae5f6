/*
 * Checks what the main window shows and holds right after start-up, and how it begins and ends its
 * life. The Form1StartupTest cases share a fixture that builds the form without a splash, shows
 * it, waits until it is exposed and loads baseMap as the reference picture; they mostly read
 * widgets through form->ui() and compare them with literals or recomputed layouts. The
 * Form1LifeTest cases build their own form, because what they test happens during construction,
 * showing or closing. ASSERT guards pointers and sizes that later lines rely on, while EXPECT lets
 * a test go on after a mismatch.
 */
#include "form1_test_fixture.h"

#include "layout_printers.h"
#include "windows/frm_splash.h"
#include "windows/picture_store.h"
#include "windows/result_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <map>
#include <tuple>

namespace vesk::test {
namespace {

using Form1StartupTest = Form1Test;

TEST_F(Form1StartupTest, StateIsEmptyWithTheLayoutConstants)
{
    const ProjectState &s = form->state();
    EXPECT_EQ(s.LineCount(), 0);
    EXPECT_EQ(s.JunctionCount(), 0);
    EXPECT_EQ(s.JunctionsFound, 0);
    EXPECT_EQ(s.Drawing, 0);
    EXPECT_TRUE(s.LineAccess.empty());
    EXPECT_TRUE(s.JunctionAccess.empty());
    EXPECT_EQ(s.SideMargin, 500.0f);
    EXPECT_EQ(s.ControlIndent, 200.0f);
    EXPECT_EQ(s.RowPitch, 850.0f);
    // Floats are compared exactly, so the state must hold the float quotient itself, about 0.3685,
    // and not a rounded decimal.
    EXPECT_EQ(s.PreviewScale, 3300.0f / 8955.0f);
}

TEST_F(Form1StartupTest, EveryControlStandsWhereTheLayoutPutsIt)
{
    // At 15 twips to the pixel, 8955 twips is 597 pixels. A border of 2 pixels on each side leaves
    // the 593 x 593 image that the fixture insists on.
    EXPECT_EQ(form->ui().Picture1->widthTwips(), 8955);
    EXPECT_EQ(form->ui().Picture1->heightTwips(), 8955);
    EXPECT_EQ(form->ui().Picture2->widthTwips(), 3300);
    EXPECT_EQ(form->ui().Picture2->heightTwips(), 3300);

    // The expected rectangles come from the layout functions, not from literals. The test
    // therefore proves that each listed widget received its own rectangle, but it would not notice
    // a change in the layout arithmetic.
    const ColumnLayout c = layoutCommandColumn(8955, 8955, LayoutConstants{});
    const PanelLayout p = layoutGuidancePanel(8955, 1250, LayoutConstants{});
    EXPECT_EQ(form->columnLayout(), c);
    // A control is checked only if it is paired with its rectangle here, so a new control in the
    // column or the panel needs its own entry.
    const std::pair<QWidget *, TwipsRect> placed[] = {
        {form->ui().Picture1, c.map},      {form->ui().Text1, c.Text1},       {form->ui().Text2, c.Text2},
        {form->ui().Command1, c.Command1}, {form->ui().Command2, c.Command2}, {form->ui().Command8, c.Command8},
        {form->ui().Command3, c.Command3}, {form->ui().Command4, c.Command4}, {form->ui().Command5, c.Command5},
        {form->ui().Check1, c.Check1},     {form->ui().Image1, c.Image1},     {form->ui().Label1, p.Label1},
        {form->ui().Text3, p.Text3},       {form->ui().Text4, p.Text4},       {form->ui().Text5, p.Text5},
        {form->ui().Text6, p.Text6},       {form->ui().Text7, p.Text7},       {form->ui().Picture2, p.Picture2},
        {form->ui().Label2, p.Label2},
    };
    // The expected twips pass through toPixels before the comparison, because geometry() is in
    // whole pixels. The object name in the message tells which widget is misplaced.
    for (const auto &[widget, twips] : placed) {
        const PixelRect px = toPixels(twips);
        EXPECT_EQ(widget->geometry(), QRect(px.x, px.y, px.width, px.height)) << widget->objectName().toStdString();
    }
    // The progress bar lies inside the map window at (0, 8640), 8895 x 255.
    EXPECT_EQ(form->ui().ProgressBar1->parentWidget(), form->ui().Picture1);
    // Geometry is relative to the parent, so the map window's border counts: 0 + 2 = 2 across and
    // 8640 / 15 + 2 = 578 down. The size has no border added: 8895 / 15 = 593 and 255 / 15 = 17.
    EXPECT_EQ(form->ui().ProgressBar1->geometry(), QRect(2, 578, 593, 17));
}

TEST_F(Form1StartupTest, WindowsShownHiddenAndEnabled)
{
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isMaximized());
    // Only the prefix is fixed; whatever follows it in the title is left open.
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("VESK - ")));
    EXPECT_TRUE(form->ui().Picture1->isVisible());
    EXPECT_FALSE(form->ui().ProgressBar1->isVisible());
    EXPECT_FALSE(form->ui().Command9->isVisible());
    EXPECT_FALSE(form->ui().Command11->isVisible());
    EXPECT_FALSE(form->ui().Command8->isEnabled());
    EXPECT_FALSE(form->ui().Check1->isChecked());
    // The window for the clean copy must already exist at start-up, though hidden. The check stops
    // the test here because the next line dereferences the pointer.
    ASSERT_NE(form->ui().frmBasicMap, nullptr);
    EXPECT_FALSE(form->ui().frmBasicMap->isVisible());
}

TEST_F(Form1StartupTest, CaptionsTooltipsAndTexts)
{
    struct Expect {
        QString actual;
        const char *wanted;
    };
    // Texts are compared character by character, including doubled, leading and trailing spaces. A
    // caption changed in the form has to be changed here in exactly the same way.
    const Expect texts[] = {
        {form->ui().Command1->text(), "Check Axial  Lines"},
        {form->ui().Command1->toolTip(), "Changes the Position of an Axial Line"},
        {form->ui().Command2->text(), "Street Intersections"},
        {form->ui().Command2->toolTip(), "Computes Locations of Junctions"},
        {form->ui().Command8->text(), "Snap Intersections?"},
        {form->ui().Command3->text(), "Axial Line  Analysis"},
        {form->ui().Command3->toolTip(), "Computes Accessibilities of Lines"},
        {form->ui().Command4->text(), "Intersection Analysis"},
        {form->ui().Command4->toolTip(), "Computes Acessibilities of Junctions"},
        {form->ui().Command5->text(), "Clear and Reload"},
        {form->ui().Command5->toolTip(), "Restarts the Project Afresh"},
        {form->ui().Check1->text(), "Switch off Menu Messages?"},
        {form->ui().Text1->toolTip(), "Number of Axial Lines"},
        {form->ui().Text2->toolTip(), "Number of Street Intersections"},
        {form->ui().Text1->text(), ""},
        {form->ui().Text2->text(), ""},
        {form->ui().Label1->text(), " The Text Box Below Tells You What Analytical Operations You Are Using"},
        {form->ui().Text3->toPlainText(), "To Begin, Start Drawing the Axial Map in the Map Window, Using the Mouse"},
        {form->ui().Text4->toPlainText(), "IMPORTANT ADVICE TO USERS"},
        {form->ui().Text5->toPlainText(), "This is a generalized space syntax program. It computes both the "
                                          "accessibilities of axial lines and their intersections at junctions."},
        {form->ui().Text6->toPlainText(), "In short, the accessibilities of the primal and its dual "},
        {form->ui().Text7->toPlainText(), " This program lets you do space syntax  the traditional way using axial "
                                          "lines - the primal problem -  as well as the new way based on junctions or "
                                          "nodes - or the dual problem"},
        {form->ui().Label2->text(), "Window Shows a Scaled Down Axial Map"},
    };
    // The loop runs on after a mismatch, so one run reports each text that differs. The fixture's
    // PrintTo makes both strings readable, which is why no label is added.
    for (const Expect &e : texts)
        EXPECT_EQ(e.actual, QString::fromUtf8(e.wanted));

    EXPECT_EQ(form->ui().Text1->font().pointSize(), 24);
    EXPECT_EQ(form->ui().Text3->font().pointSize(), 12);
    EXPECT_EQ(form->ui().Text4->font().pointSize(), 12);
    EXPECT_TRUE(form->ui().Text4->font().bold());
    EXPECT_TRUE(form->ui().Label1->font().bold());
    EXPECT_EQ(form->ui().Label1->font().pointSize(), 9);
    for (QTextEdit *box : {form->ui().Text5, form->ui().Text6, form->ui().Text7})
        EXPECT_EQ(box->font().pointSize(), 10) << box->objectName().toStdString();
    // The mask keeps only the horizontal part of the alignment flags, so a vertical flag set
    // beside it cannot make the comparison fail.
    for (QTextEdit *box : {form->ui().Text3, form->ui().Text4, form->ui().Text5, form->ui().Text6, form->ui().Text7})
        EXPECT_EQ(box->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(form->ui().Text1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST_F(Form1StartupTest, MapPreviewAndCleanCopy)
{
    // QImage equality covers the format as well as size and pixels, which is why the fixture
    // converts baseMap to RGB32 before it is used as the reference.
    EXPECT_EQ(form->ui().Picture1->image(), baseMap);
    EXPECT_EQ(form->ui().Picture1->picture(), baseMap) << "the map's image is its picture";
    EXPECT_EQ(form->ui().Picture1->drawWidth(), 1);

    PictureBox *copy = form->ui().frmBasicMap->box();
    EXPECT_EQ(copy->widthTwips(), 8955);
    EXPECT_EQ(copy->heightTwips(), 8955);
    EXPECT_EQ(copy->image(), baseMap);

    // The preview is 3300 / 15 = 220 pixels wide outside and 216 inside its 2-pixel borders, so
    // valid coordinates run from 0 to 215. The size must hold before the pixel reads below, which
    // sample two opposite corners and the middle.
    const QImage preview = form->ui().Picture2->image();
    ASSERT_EQ(preview.size(), QSize(216, 216));
    EXPECT_EQ(preview.pixel(0, 0), Black);
    EXPECT_EQ(preview.pixel(215, 215), Black);
    EXPECT_EQ(preview.pixel(108, 108), Black);
}

TEST_F(Form1StartupTest, MenuBarItemsWithAccessLetters)
{
    struct Item {
        QAction *action;
        const char *caption;
        bool enabled;
    };
    // The ampersand marks the access letter and is part of what text() returns, so moving it to
    // another letter fails the test even if the visible words stay the same.
    const Item items[] = {
        {form->ui().mnuFile, "&File", true},
        {form->ui().mnuOpen, "&Open", true},
        {form->ui().mnuOpenLines, "Open Axial &Lines...", true},
        {form->ui().mnuImportLines, "&Import Lines...", true},
        {form->ui().mnuLinesMeasures, "&Lines with Measures...", true},
        {form->ui().mnuSave, "&Save", true},
        {form->ui().mnuMap, "&MapWindow", true},
        {form->ui().mnuAxial, "&AxialLines", true},
        {form->ui().mnuJunctions, "&Junction-Nodes", true},
        {form->ui().mnuData, "&Data-Matrix", true},
        {form->ui().mnuQuit, "&Quit", true},
        {form->ui().mnuEdit, "&Edit", true},
        {form->ui().mnuUndo, "&Undo Last Line", false},
        {form->ui().mnuCopy, "&Copy", true},
        {form->ui().mnuPaste, "&Paste", true},
        {form->ui().mnuClear, "&Clear", true},
        {form->ui().mnuView, "&View", true},
        {form->ui().mnuNot, "&Not_Available_Yet", false},
        {form->ui().mnuHelp, "&Help", true},
        {form->ui().mnuComing, "&Coming ...", true},
        {form->ui().mnuAbout, "&About", true},
        {form->ui().mnuProgram, "&This Program", true},
    };
    // A wrong caption shows itself in the failure message, but a wrong enabled flag would print
    // only true or false, so that check adds the caption.
    for (const Item &item : items) {
        ASSERT_NE(item.action, nullptr) << item.caption;
        EXPECT_EQ(item.action->text(), QString::fromUtf8(item.caption));
        EXPECT_EQ(item.action->isEnabled(), item.enabled) << item.caption;
    }
    // Ctrl+Z undoes the last step of any kind; Undo Last Line keeps its item.
    EXPECT_EQ(form->ui().mnuUndoStep->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // If this item also carried Ctrl+Z, Qt would find the shortcut ambiguous and trigger neither
    // action.
    EXPECT_TRUE(form->ui().mnuUndo->shortcut().isEmpty());
    // The order of the list matters: Qt treats the first shortcut as the primary one, so
    // Ctrl+Shift+Z has to come before Ctrl+Y.
    EXPECT_EQ(form->ui().mnuRedo->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                                                    QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    // Drawing stays what the mouse does at first, with snapping off.
    EXPECT_TRUE(form->ui().mnuDrawMode->isChecked());
    EXPECT_FALSE(form->ui().mnuSnap->isChecked());

    // Collects the texts in menu order, so the comparisons below catch an item that is added,
    // removed or moved, not just a changed caption. An action without text, such as a separator,
    // yields an empty string and still takes its place in the list.
    const auto captions = [](QAction *submenu) {
        QStringList list;
        for (QAction *a : submenu->menu()->actions())
            list << a->text();
        return list;
    };
    EXPECT_EQ(captions(form->ui().mnuFile),
              (QStringList{"&Open", "Open Axial &Lines...", "&Import Lines...", "Open &Base Map...", "Open &Project...",
                           "Save Pro&ject", "Save Project &As...", "&Save", "&Quit"}));
    EXPECT_EQ(captions(form->ui().mnuSave), (QStringList{"&MapWindow", "&AxialLines", "&Junction-Nodes", "&Data-Matrix",
                                                         "&Lines with Measures...", "Map as S&VG/PDF..."}));
    EXPECT_EQ(captions(form->ui().mnuEdit), (QStringList{"&Undo Last Line", "&Copy", "&Paste", "&Clear", "", "U&ndo",
                                                         "&Redo", "", "&Draw Lines", "&Select Lines", "Mar&k Unlinks",
                                                         "Dele&te Selected Lines", "Snap to &Lines", "Check &Map..."}));

    // The greyed items do nothing when chosen.
    form->ui().mnuNot->trigger();
    // Qt ignores trigger() on a disabled action and click() on a disabled button, so neither call
    // reaches a handler that could open a dialog.
    form->ui().Command8->click();
    EXPECT_TRUE(dialogs.shown().empty());
}

// Uses no fixture, because its SetUp would have built and shown a form before the test could fill
// the clipboard.
TEST(Form1LifeTest, StartUpLeavesTheSystemClipboardAlone)
{
    // The text has to be in place before the form is constructed; otherwise a write made by the
    // constructor would go unseen.
    QApplication::clipboard()->setText(QStringLiteral("copied in another program"));
    // Declared before the form, which is handed this object, so that it is destroyed after the
    // form. The fixture orders its members the same way.
    ScriptedDialogs dialogs;
    Form1 form(dialogs, Form1::Startup::NoSplash);
    form.showAfterSplash();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copied in another program"));
}

TEST(Form1LifeTest, TheSplashEndShowsTheMainWindowMaximised)
{
    ScriptedDialogs dialogs;
    // A short splash: the test waits for its end.
    Form1 form(dialogs, Form1::Startup::Splash, nullptr, 100);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.ui().Picture1->isVisible());
    ASSERT_TRUE(form.ui().frmSplash);
    EXPECT_TRUE(form.ui().frmSplash->isVisible());
    // qWaitFor processes events while it polls, which lets the splash run out and the main window
    // appear. The 5000 ms are only an upper limit; the wait ends as soon as the condition holds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isVisible(); }, 5000));
    EXPECT_TRUE(form.isMaximized());
    EXPECT_TRUE(form.ui().Picture1->isVisible());
    // The condition reads the pointer afresh on each poll and waits for it to become null, so a
    // splash that is merely hidden does not pass.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.ui().frmSplash; }, 1000)) << "the splash closes for good";
}

TEST(Form1LifeTest, ClosingTheMainWindowEndsTheProgram)
{
    ScriptedDialogs dialogs;
    Form1 form(dialogs, Form1::Startup::NoSplash);
    form.showAfterSplash();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // Two horizontal lines at y = 1500 and y = 3600 are both crossed by the vertical line at x =
    // 1500, which gives junctions at (1500, 1500) and (1500, 3600). Setting the state directly
    // gives the analysis something to work on without mouse drags.
    form.state().Lines = {{300, 1500, 3000, 1500}, {1500, 600, 1500, 4500}, {300, 3600, 3000, 3600}};
    form.Command3_Click();
    // A QPointer turns null when its window is deleted, so the checks after the event loop never
    // touch a dangling pointer.
    QPointer<ResultWindow> watch(form.ui().Form3);
    ASSERT_TRUE(watch && watch->isVisible());

    // The event loop ends only if closing the window ends the program; the
    // guard ends it with another code after five seconds otherwise.
    QTimer::singleShot(0, &form, [&form] { form.close(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    // The zero timer fires only once this loop runs, so the close happens inside it. Exit code 0
    // means the close ended the loop, and 99 means the guard had to.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(!watch || !watch->isVisible()) << "the result window closes with it";
    // Works whether closing destroyed the window or only hid it, since deleting a null pointer
    // does nothing.
    delete watch.data();
}

// Judges the buttons by their rendered pixels, so the result depends on what the style really
// paints and not on a palette or style sheet setting.
TEST_F(Form1StartupTest, ClearAndReloadIsFlatGreyAmongShadedButtons)
{
    constexpr int FaceGrey = 224;
    // Inside the frame, where the style shades the other buttons' faces.
    const auto faceGreys = [](QWidget *button) {
        const QImage face = button->grab().toImage();
        // The map is ordered by grey value, so its last key is the lightest grey found on the
        // button.
        std::map<int, int> greys;
        for (int y = 3; y < face.height() - 3; ++y)
            for (int x = 3; x < face.width() - 3; ++x)
                ++greys[qGray(face.pixel(x, y))];
        return greys;
    };
    // Clear and Reload: one grey, 224, save the darker pixels of its caption.
    const std::map<int, int> flat = faceGreys(form->ui().Command5);
    // An empty map has no last element, so rbegin() below must not be dereferenced unless at least
    // one pixel was counted.
    ASSERT_FALSE(flat.empty());
    EXPECT_EQ(flat.rbegin()->first, FaceGrey) << "nothing lighter than the face";
    // Finds the most frequent grey. With counts {0: 40, 224: 900}, grey 0 leads first with 40 and
    // 224 then replaces it. The lightest grey alone would not prove a flat face, because a
    // gradient ending at 224 passes that check too.
    int most = 0, mostGrey = -1;
    for (const auto &[grey, count] : flat)
        if (count > most)
            std::tie(most, mostGrey) = std::tie(count, grey);
    EXPECT_EQ(mostGrey, FaceGrey);
    // The others keep the style's lighter shading.
    EXPECT_GT(faceGreys(form->ui().Command3).rbegin()->first, FaceGrey);
}

} // namespace
} // namespace vesk::test
