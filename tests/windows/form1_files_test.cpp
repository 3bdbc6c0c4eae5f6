/*
 * Drives the main window's menu commands against scripted dialogs and checks the files written,
 * the pictures shown and the windows opened. A test queues its answers on dialogs, calls a click
 * handler of the form directly, then reads back which boxes appeared, in order, and what reached
 * the temporary folder. The answers must be queued before the click, because the handler asks
 * while it runs. The text exports share one table of cases, run with menu messages on, with them
 * switched off, and on an empty project. The closing tests open the help and about windows and
 * quit, which needs a running Qt event loop.
 */
#include "form1_test_fixture.h"

#include "layout_printers.h"
#include "windows/form2.h"
#include "windows/frm_help.h"
#include "windows/picture_store.h"
#include "windows/result_window.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

namespace vesk::test {
namespace {

// A file that cannot be opened reads as a marker text, so a test expecting an empty file fails
// when no file was written at all.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QTemporaryDir deletes itself with the fixture, so each test starts with an empty folder and no
// name is taken yet.
class Form1FilesTest : public Form1Test
{
protected:
    QString path(const QString &name) const { return folder.filePath(name); }

    // The two crossing lines of the export example, junctions found.
    void exampleMap()
    {
        form->state().Lines = {{0, 1000, 2000, 1000}, {1000, 0, 1000, 2000}};
        form->Command2_Click();
    }

    QTemporaryDir folder;
};

// One export command with its message and the whole content of the file it writes, compared byte
// for byte, CR LF line ends included.
struct ExportCase {
    const char *name;
    void (Form1::*command)();
    const char *title;
    const char *text;
    QByteArray records;
};

// The records follow from exampleMap. The junction record 1,1,2,1000,1000 is the junction's
// number, its two lines and its coordinates. The matrix case must stay last, since the first test
// expects its file name to be proposed afterwards.
const ExportCase exports[] = {
    {"lines", &Form1::mnuAxial_Click, "Saving the Axial Lines",
     "This let's you save the axial map to a  text file as 'k' lines with start and end x-y coordinates",
     "1,0,1000,2000,1000\r\n2,1000,0,1000,2000\r\n"},
    {"junctions", &Form1::mnuJunctions_Click, "Saving the Junctions-Nodes",
     "This let's you save the junctions to a  text file as 'n' nodes with their x-y coordinates",
     "1,1,2,1000,1000\r\n"},
    {"matrix", &Form1::mnuData_Click, "Saving the Data Matrix",
     "This let's you save the axial-line to junction binary matrix as a  row-column text file", "1,1,1\r\n2,1,1\r\n"},
};

TEST_F(Form1FilesTest, TextExportsWriteTheRecordsAfterTheirMessage)
{
    exampleMap();
    for (const ExportCase &c : exports) {
        SCOPED_TRACE(c.name);
        // Forgets the previous case's boxes, so that indexes 0 and 1 below belong to this command.
        dialogs.clearShown();
        // Typed without an extension: ".txt" is added.
        dialogs.chooseSave(path(QString::fromLatin1(c.name)));
        (form.get()->*c.command)();
        ASSERT_EQ(dialogs.shown().size(), 2u);
        EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::Message);
        EXPECT_EQ(dialogs.shown()[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(dialogs.shown()[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(dialogs.shown()[1].kind, ScriptedDialogs::Kind::Save);
        EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("Text (*.txt)|*.txt")) << "the filter";
        EXPECT_EQ(contentOf(path(QString::fromLatin1(c.name) + ".txt")), c.records);
    }
    // The dialog proposes the name chosen last.
    dialogs.cancelSave();
    form->mnuAxial_Click();
    // The name is remembered with its added extension and across commands: the matrix export ran
    // last, yet the axial export proposes it.
    EXPECT_EQ(dialogs.shown().back().fileName, path("matrix.txt"));
}

TEST_F(Form1FilesTest, TickedMenuMessagesAreSkipped)
{
    exampleMap();
    // Check1 ticked turns the explaining messages off, which leaves the save dialog as the only
    // box.
    form->ui().Check1->setChecked(true);
    for (const ExportCase &c : exports) {
        SCOPED_TRACE(c.name);
        dialogs.clearShown();
        dialogs.chooseSave(path(QString::fromLatin1(c.name) + ".txt"));
        (form.get()->*c.command)();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::Save);
        EXPECT_EQ(contentOf(path(QString::fromLatin1(c.name) + ".txt")), c.records);
    }
}

TEST_F(Form1FilesTest, EmptyProjectGivesEmptyFiles)
{
    for (const ExportCase &c : exports) {
        SCOPED_TRACE(c.name);
        dialogs.chooseSave(path(QString::fromLatin1(c.name) + ".txt"));
        (form.get()->*c.command)();
        // An empty result, not the marker of contentOf, proves that the file was created even with
        // nothing to write.
        EXPECT_EQ(contentOf(path(QString::fromLatin1(c.name) + ".txt")), QByteArray());
    }
    // Lines but no junctions: the incidence file is empty too.
    form->state().Lines = {{0, 0, 100, 0}};
    // The loop above already wrote matrix.txt, so this save also needs a yes to the replace
    // question.
    dialogs.chooseSave(path("matrix.txt")).allowReplace();
    form->mnuData_Click();
    EXPECT_EQ(contentOf(path("matrix.txt")), QByteArray());
}

TEST_F(Form1FilesTest, CancelIsSilentAndAnUnwritableFileIsReported)
{
    exampleMap();
    // With messages off, Cancel leaves exactly one box, and after a failed save the error box is
    // at index 1.
    form->ui().Check1->setChecked(true);
    QFile existing(path("kept.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old content");
    existing.close();

    dialogs.cancelSave();
    form->mnuAxial_Click();
    EXPECT_EQ(dialogs.shown().size(), 1u) << "no box after Cancel";

    dialogs.clearShown();
    // Opening a file for writing does not create its folder, so this path is certain to fail.
    const QString missingFolder = path("no such folder/lines.txt");
    dialogs.chooseSave(missingFolder);
    form->mnuAxial_Click();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].kind, ScriptedDialogs::Kind::FileError);
    EXPECT_EQ(dialogs.shown()[1].title, QStringLiteral("Saving the Axial Lines"));
    EXPECT_TRUE(dialogs.shown()[1].text.contains(missingFolder)) << dialogs.shown()[1].text.toStdString();
    EXPECT_FALSE(QFile::exists(missingFolder));
    EXPECT_EQ(contentOf(path("kept.txt")), QByteArray("old content"));
}

// A picture file of the given size in one colour.
QString writePicture(const QTemporaryDir &folder, const char *name, QSize size, QRgb colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    const QString file = folder.filePath(QString::fromLatin1(name));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so works only in void
    // functions.
    EXPECT_TRUE(picture.save(file));
    return file;
}

TEST_F(Form1FilesTest, OpeningABaseMapLaysThePanelOutAgainAndKeepsTheProject)
{
    const QString map = writePicture(folder, "town.bmp", QSize(400, 300), qRgb(10, 200, 30));
    drag({{300, 300}, {3000, 3000}});
    drag({{3000, 300}, {300, 3000}});
    form->Command2_Click();
    // A copy, taken after the junctions were found, to compare with the state once the map is
    // open.
    const ProjectState before = form->state();

    // The callback runs while the open dialog is up. The advice in Text5 to Text7 is there only
    // for that time; it is checked to be gone further down.
    dialogs.chooseOpen(map).whileShown([this] {
        EXPECT_EQ(form->ui().Text6->toPlainText(),
                  QStringLiteral("This program has been written for a screen of size 1028 x 768."));
        EXPECT_TRUE(form->ui().Text5->toPlainText().startsWith(QStringLiteral("As the map window does not scroll")));
        EXPECT_TRUE(form->ui().Text7->toPlainText().startsWith(QStringLiteral(" You will need to scale your map")));
    });
    form->mnuOpen_Click();

    EXPECT_EQ(dialogs.titles(), (QStringList{"Opening the Map Window", QString()}));
    EXPECT_EQ(dialogs.texts().front(),
              QStringLiteral("This let's you open a map in the window from a jpeg/bitmap or gif file"));
    // 400 pixels at 15 twips are 6000, and the box is 60 twips larger than its picture; the height
    // is 300 * 15 + 60 = 4560.
    EXPECT_EQ(form->ui().Picture1->widthTwips(), 6060);
    EXPECT_EQ(form->ui().Picture1->heightTwips(), 4560);
    EXPECT_EQ(form->ui().Picture1->pos(), QPoint(147, 33)) << "the map window stays where it was";
    // The preview scale follows the new map width, about 0.545 in place of 3300 / 8955, about
    // 0.369. The division is in float so that the exact comparison holds.
    EXPECT_EQ(form->state().PreviewScale, 3300.0f / 6060.0f);

    const PanelLayout p = layoutGuidancePanel(6060, 1250, LayoutConstants{});
    // A fixed number checks the layout function itself; the loop below only compares the widgets
    // with whatever it returned.
    EXPECT_EQ(p.Label1.left, 8510);
    const std::pair<QWidget *, TwipsRect> placed[] = {
        {form->ui().Label1, p.Label1},     {form->ui().Text3, p.Text3},   {form->ui().Text4, p.Text4},
        {form->ui().Text5, p.Text5},       {form->ui().Text6, p.Text6},   {form->ui().Text7, p.Text7},
        {form->ui().Picture2, p.Picture2}, {form->ui().Label2, p.Label2},
    };
    for (const auto &[widget, twips] : placed) {
        // The layout is in twips and widget geometry in pixels, so each rectangle is converted
        // before comparing.
        const PixelRect px = toPixels(twips);
        EXPECT_EQ(widget->geometry(), QRect(px.x, px.y, px.width, px.height)) << widget->objectName().toStdString();
        EXPECT_TRUE(widget->isVisible());
    }
    EXPECT_EQ(form->ui().Text3->toPlainText(),
              QStringLiteral("To Begin, Start Drawing the Axial Map in the Map Window, Using the Mouse"));
    for (QTextEdit *box : {form->ui().Text5, form->ui().Text6, form->ui().Text7})
        EXPECT_TRUE(box->toPlainText().isEmpty());

    // The project is untouched; the clean copy is the new map.
    EXPECT_EQ(form->state().Lines, before.Lines);
    EXPECT_EQ(form->state().Junctions, before.Junctions);
    EXPECT_EQ(form->state().JunctionsFound, 1);
    // Pixel (5, 5) is 75 twips in, clear of the drawn lines, which start 300 twips in.
    EXPECT_EQ(form->ui().Picture1->image().pixel(5, 5), qRgb(10, 200, 30));
    EXPECT_EQ(form->ui().frmBasicMap->box()->widthTwips(), 6060);
    EXPECT_EQ(form->ui().frmBasicMap->box()->image().pixel(5, 5), qRgb(10, 200, 30));

    // This line runs along pixel row 10 from column 10 to 100, so pixel (50, 10) checked below
    // lies on it until Command5_Click restores the clean copy.
    drag({{150, 150}, {1500, 150}});
    form->Command5_Click();
    EXPECT_EQ(form->ui().Picture1->widthTwips(), 6060);
    EXPECT_EQ(form->ui().Picture1->image(), form->ui().frmBasicMap->box()->image());
    EXPECT_EQ(form->ui().Picture1->image().pixel(50, 10), qRgb(10, 200, 30)) << "no line left";
}

TEST_F(Form1FilesTest, OpenFailuresChangeNothing)
{
    QFile notAPicture(path("notes.jpg"));
    ASSERT_TRUE(notAPicture.open(QIODevice::WriteOnly));
    // The name ends in .jpg but the bytes are no picture, so the failure comes from reading the
    // content.
    notAPicture.write("not a picture at all");
    notAPicture.close();

    struct Case {
        const char *name;
        bool cancel;
        bool ticked;
        QStringList titles;
    };
    // The open dialog has an empty title, so the empty strings mark its place: after the message
    // when messages are on, and before the error box when the file cannot be read.
    const Case cases[] = {
        {"cancel", true, false, {"Opening the Map Window", ""}},
        {"cancel, messages off", true, true, {""}},
        {"unreadable file", false, true, {"", "Opening the Map Window"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clearShown();
        form->ui().Check1->setChecked(c.ticked);
        if (c.cancel)
            dialogs.cancelOpen();
        else
            dialogs.chooseOpen(path("notes.jpg"));
        form->mnuOpen_Click();
        EXPECT_EQ(dialogs.titles(), c.titles);
        if (!c.cancel) {
            EXPECT_EQ(dialogs.shown().back().kind, ScriptedDialogs::Kind::FileError);
            EXPECT_TRUE(dialogs.shown().back().text.contains(QStringLiteral("notes.jpg")));
        }
        EXPECT_EQ(form->ui().Picture1->image(), baseMap);
        EXPECT_EQ(form->ui().Picture1->widthTwips(), 8955);
        // Size and scale still belong to the first map, so a failed open must not have started the
        // new layout.
        EXPECT_EQ(form->state().PreviewScale, 3300.0f / 8955.0f);
        for (QTextEdit *box : {form->ui().Text5, form->ui().Text6, form->ui().Text7})
            EXPECT_TRUE(box->toPlainText().isEmpty());
    }
}

TEST_F(Form1FilesTest, PictureCommandsOfTheMapWindow)
{
    drag({{300, 300}, {3000, 300}});
    const ProjectState before = form->state();

    // Paste before any Copy: the store's first size, blank.
    form->mnuPaste_Click();
    EXPECT_EQ(form->ui().Picture1->widthTwips(), 4815);
    EXPECT_EQ(form->ui().Picture1->heightTwips(), 3375);

    // The paste shrank the map window; starting over brings its full size back before the line is
    // drawn again and copied.
    form->Command5_Click();
    drag({{300, 300}, {3000, 300}});
    form->mnuCopy_Click();
    form->mnuClear_Click();
    EXPECT_FALSE(form->ui().Picture1->hasPicture());
    // Pixel (100, 20) is (1500, 300) in twips, on the drawn line, so this also shows that the line
    // was wiped.
    EXPECT_EQ(form->ui().Picture1->image().pixel(100, 20), form->ui().Picture1->backColor().rgb());
    EXPECT_EQ(form->ui().Picture1->widthTwips(), 8955) << "Clear keeps the size";
    form->mnuPaste_Click();
    EXPECT_EQ(form->ui().Picture1->image(), mapWith({{300, 300, 3000, 300}}));
    // Clear and Paste change the picture only; the project's line list is untouched.
    EXPECT_EQ(form->state().Lines, (std::vector<AxialLine>{{300, 300, 3000, 300}}));

    dialogs.chooseSave(path("map.png"));
    form->mnuMap_Click();
    // PNG keeps pixels exactly. The loaded image is converted first because QImage comparison also
    // requires equal formats.
    EXPECT_EQ(QImage(path("map.png")).convertToFormat(QImage::Format_RGB32), form->ui().Picture1->image());

    // Nothing was cleared since the test began, so this lists every box in order. The empty title
    // at the end is the save dialog.
    EXPECT_EQ(dialogs.titles(),
              (QStringList{"Pasting into the Map Window", "Copying the Map Window", "Clearing the Map Window",
                           "Pasting into the Map Window", "Saving the Map Window", ""}));
    EXPECT_EQ(dialogs.texts()[4],
              QStringLiteral("This let's you save the graphics in the window as a jpg,gif or bmp file"));

    // Messages off: no box in the main window, still one in a result window.
    form->ui().Check1->setChecked(true);
    dialogs.clearShown();
    form->mnuCopy_Click();
    form->mnuPaste_Click();
    form->mnuClear_Click();
    EXPECT_TRUE(dialogs.shown().empty());
    form->Command3_Click(); // one line: the guard message only
    // This crosses the first line at (1500, 300), and with two lines Command3_Click gets past its
    // guard and opens the result window.
    drag({{1500, 150}, {1500, 900}});
    dialogs.clearShown();
    form->Command3_Click();
    ASSERT_TRUE(form->ui().Form3);
    form->ui().Form3->mnuCopy_Click();
    EXPECT_EQ(dialogs.titles(), QStringList{"Copying the Map Window"});
}

TEST_F(Form1FilesTest, HelpAndAboutWindowsAppearOnce)
{
    form->mnuComing_Click();
    ASSERT_TRUE(form->ui().frmHelp);
    FrmHelp *help = form->ui().frmHelp;
    EXPECT_TRUE(help->isVisible());
    form->mnuComing_Click();
    EXPECT_EQ(form->ui().frmHelp, help) << "chosen twice, one help window";

    form->mnuProgram_Click();
    ASSERT_TRUE(form->ui().form2);
    EXPECT_TRUE(form->ui().form2->isVisible());
    EXPECT_TRUE(dialogs.shown().empty()) << "no message for either";

    // QPointer turns null when the window is destroyed. That happens after close() has returned,
    // so events must be processed while waiting.
    QPointer<FrmHelp> watch(help);
    help->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watch; }, 1000));
    form->mnuComing_Click();
    EXPECT_TRUE(form->ui().frmHelp) << "made afresh after closing";
}

TEST_F(Form1FilesTest, QuitClosesEveryWindowAndEndsTheProgram)
{
    form->mnuComing_Click();
    form->mnuProgram_Click();
    // A picture has been copied by the time of quitting, and still no box may ask about it.
    form->mnuCopy_Click();
    dialogs.clearShown();
    QPointer<FrmHelp> help(form->ui().frmHelp);
    QPointer<Form2> about(form->ui().form2);

    // Quitting has to happen inside exec(), since a request to exit made before the loop starts
    // has no effect. The zero timer fires once the loop runs.
    QTimer::singleShot(0, form.get(), [this] { form->mnuQuit_Click(); });
    // If quitting does not end the loop, this ends it after 5 seconds with code 99, so the test
    // fails instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(form->isVisible());
    // A closed window may be already destroyed or merely hidden; both count as closed.
    EXPECT_TRUE(!help || !help->isVisible());
    EXPECT_TRUE(!about || !about->isVisible());
    EXPECT_TRUE(dialogs.shown().empty()) << "no question";
}

} // namespace
} // namespace vesk::test
