/*
 * Drives a ResultWindow of either kind, Axial or Junctions, with no main window: the fixture plays
 * the owner and answers the window's signals for a colour map, for score records and for the
 * clipboard. Messages and file dialogs go through a ScriptedDialogs, so a test queues a path or a
 * cancel before it triggers a command, then reads from the log what was shown. The windows are
 * tracked by QPointer because closing one destroys it. Results are read from the menu tree, from
 * the picture's pixels and from files in a temporary folder.
 */
#include "windows/result_window.h"

#include "platform/picture_box.h"
#include "platform/picture_files.h"
#include "scripted_dialogs.h"
#include "windows/picture_store.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vesk {
namespace {

using test::ScriptedDialogs;
using Kind = AnalysisKind;

// One line of the menu tree: its caption, indented by depth, "(off)" when
// disabled.
void describeMenu(const QList<QAction *> &actions, int depth, QStringList &lines)
{
    // A submenu's entries follow its own caption one level deeper, so the list reads as the menus
    // do from top to bottom. A separator has no text and would come out as bare indentation, so an
    // exact comparison also shows that there is none.
    for (QAction *action : actions) {
        QString line = QString(depth * 2, QLatin1Char(' ')) + action->text();
        if (!action->isEnabled())
            line += QStringLiteral(" (off)");
        lines << line;
        if (action->menu())
            describeMenu(action->menu()->actions(), depth + 1, lines);
    }
}

// Google Test calls TearDown before it destroys the fixture's members. The windows were handed
// m_dialogs, and their handlers use m_store and m_colourMaps, so they have to go while those still
// exist.
class ResultWindowTest : public ::testing::Test
{
protected:
    // A window as the main window makes it, owned by the test until closed.
    QPointer<ResultWindow> make(Kind kind, std::function<std::string()> records = {})
    {
        // The window has no parent, so whoever calls this must pass it to keep() or close it. The
        // handlers below live as long as the window does.
        auto *window = new ResultWindow(kind, m_dialogs);
        QObject::connect(window, &ResultWindow::colourMapRequested, [this] { ++m_colourMaps; });
        // Without a source of records scoresWanted stays unconnected and nobody provides scores.
        // With one, records() runs anew at each request, inside the signal, so the scores are
        // there when the emit returns.
        if (records)
            QObject::connect(window, &ResultWindow::scoresWanted,
                             [window, records] { window->provideScores(records()); });
        QObject::connect(window, &ResultWindow::clipboardWanted, [this, window] { window->useClipboard(m_store); });
        return window;
    }

    void TearDown() override
    {
        // A window that was closed during the test has already set its QPointer to null, and
        // deleting null does nothing, so no window is deleted twice.
        for (const QPointer<ResultWindow> &window : m_windows)
            delete window.data();
    }

    QPointer<ResultWindow> keep(QPointer<ResultWindow> window)
    {
        m_windows.push_back(window);
        return window;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static QByteArray contents(const QString &file)
    {
        // The marker text tells a file that does not exist from one that is there but empty, which
        // some tests expect. The file is opened without text mode, so line ends are compared byte
        // for byte.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    ScriptedDialogs m_dialogs;
    int m_colourMaps = 0; // colour maps asked for
    // One store serves the windows that make() creates, which is what lets a copy in one be pasted
    // in another.
    PictureStore m_store{QStringLiteral("frmPictureStore")};
    QTemporaryDir m_dir;
    std::vector<QPointer<ResultWindow>> m_windows;
};

TEST_F(ResultWindowTest, CaptionsAndMenuTreesDifferOnlyWhereTheyShould)
{
    const struct {
        Kind kind;
        const char *objectName;
        const char *caption;
        const char *surface;
    } cases[] = {
        {Kind::Axial, "Form3", "Accessibility/Integration Values of the Axial Map", "&Smoothed_Surface"},
        {Kind::Junctions, "Form4", "Accessibility/Integration Values of the Junctions/Nodes", "&Smoothed-Surface"},
    };
    for (const auto &c : cases) {
        auto window = keep(make(c.kind));
        EXPECT_EQ(window->objectName(), QString::fromLatin1(c.objectName));
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.caption));

        QStringList tree;
        describeMenu(window->menuBar()->actions(), 0, tree);
        // The order and the two spaces a level are those describeMenu gives. The entries marked
        // off are those a window starts with disabled, before it has been given anything to show.
        QStringList expected = {
            "&File",
            "  &Open",
            "  &Save",
            "    &MapWindow",
            "    &AccessibilityScores",
            "    All M&easures...",
            "    Map as S&VG/PDF...",
            "&Edit",
            "  &Copy",
            "  &Paste",
            "  &Clear",
            "&View",
            "  &Syntax_Color_Map",
            "  Colour &Map Of (off)",
            "  " + QString::fromLatin1(c.surface) + " (off)",
            "  Zoom &In",
            "  Zoom &Out",
            "  &Whole Map",
            "  &Legend (off)",
        };
        // The scatter plot is the only entry that one kind has and the other lacks; the surface
        // entry differs only in its underscore or hyphen.
        if (c.kind == Kind::Axial)
            expected << "  Scatter &Plot... (off)";
        EXPECT_EQ(tree, expected) << c.objectName;
        // Only the zoom commands have keys.
        for (QAction *action : window->findChildren<QAction *>()) {
            // The zoom commands are passed over here, not checked for having a key.
            if (!action->objectName().startsWith(QLatin1String("mnuZoom")) && action->objectName() != "mnuWholeMap") {
                EXPECT_TRUE(action->shortcut().isEmpty()) << qPrintable(action->text());
            }
        }
        EXPECT_FALSE(window->mnuSurface->isEnabled());
        EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    }
}

TEST_F(ResultWindowTest, StartsGreyWithABlackPictureAtItsInitialSizes)
{
    const struct {
        Kind kind;
        QSize client;
    } cases[] = {{Kind::Axial, QSize(6885 / 15, 8100 / 15)}, {Kind::Junctions, QSize(458, 537)}};
    // At 15 twips to the pixel the axial client area is 6885 / 15 = 459 by 8100 / 15 = 540 pixels;
    // the junction one is given in pixels and is slightly smaller.
    for (const auto &c : cases) {
        auto window = keep(make(c.kind));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(window->centralWidget()->size(), c.client);
        EXPECT_EQ(window->centralWidget()->palette().color(QPalette::Window), QColor(224, 224, 224));
        EXPECT_TRUE(window->centralWidget()->autoFillBackground());

        PictureBox *picture = window->Picture1;
        EXPECT_EQ(picture->pos(), QPoint(8, 8));
        EXPECT_EQ(picture->widthTwips(), 6615);
        EXPECT_EQ(picture->heightTwips(), 7815);
        EXPECT_FALSE(picture->hasPicture());
        EXPECT_EQ(picture->backColor(), QColor(Qt::black));
        // With no picture loaded, image() still gives an image of the background. Two opposite
        // corners stand for the whole of it.
        const QImage image = picture->image();
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::black));
    }
}

TEST_F(ResultWindowTest, SizesItselfToTheMapAsTheAnalysesDo)
{
    auto window = keep(make(Kind::Axial));
    // Maximized beforehand, so that showAtMapSize has a state to undo; a window left maximized
    // would not take the size of the map.
    window->setWindowState(Qt::WindowMaximized);
    // The window comes out 350 twips wider and 1000 twips higher than the picture: 8955 + 350 =
    // 9305 and 6060 + 1000 = 7060.
    window->showAtMapSize(8955, 6060);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowState(), Qt::WindowNoState);
    EXPECT_EQ(window->Picture1->widthTwips(), 8955);
    EXPECT_EQ(window->Picture1->heightTwips(), 6060);
    // 9305 and 7060 twips: 620.33 and 470.67 pixels, rounded.
    EXPECT_EQ(window->size(), QSize(620, 471));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The picture's corner is carried into window coordinates, which takes in the menu bar above
    // it. The picture is 8955 / 15 = 597 by 6060 / 15 = 404 pixels, so 620 by 471 leaves 23 and 67
    // pixels for what surrounds it.
    const QRect inClient = QRect(window->Picture1->mapTo(window, QPoint(0, 0)), window->Picture1->size());
    EXPECT_TRUE(window->rect().contains(inClient)) << "the whole picture is inside the window";
}

TEST_F(ResultWindowTest, DrawsSegmentsAndDiscsInOrderWithTheirPensAndFills)
{
    auto window = keep(make(Kind::Junctions));
    // Each item gives the segment's two ends, then the disc's centre and radius, all in twips,
    // with zeros for the group it does not use; then the pen's colour and width, whether it is
    // filled, and the fill. The ring has a green fill colour that must not show, as its filled
    // flag is false.
    const std::vector<DrawItem> items = {
        // A white line 5 pixels wide along y = 20 px, x = 10 to 120 px.
        {DrawItem::Kind::Segment, 150, 300, 1800, 300, 0, 0, 0, {255, 255, 255}, 5, false, {}},
        // A red disc with a yellow rim over it at (60, 20) px, radius 10 px.
        {DrawItem::Kind::Disc, 0, 0, 0, 0, 900, 300, 150, {255, 255, 0}, 1, true, {255, 0, 0}},
        // An unfilled blue ring at (150, 60) px, radius 12 px.
        {DrawItem::Kind::Disc, 0, 0, 0, 0, 2250, 900, 180, {0, 0, 255}, 1, false, {0, 255, 0}},
    };
    window->drawItems(items);
    const QImage image = window->Picture1->image();
    const auto at = [&](int x, int y) { return image.pixelColor(x, y); };
    // The colours met going down a column from y = 0 to y = last, each once
    // however many pixels it spans, with the count of pixels of one colour.
    const auto column = [&](int x, int last) {
        // Runs of one colour collapse to one entry. Down x = 60 the rows 0 to 9 are black, the rim
        // at 20 - 10 = 10 is yellow and the rest to 20 is red, so the list is black, yellow, red.
        QList<QColor> seen;
        for (int y = 0; y <= last; ++y)
            if (seen.isEmpty() || seen.back() != at(x, y))
                seen << at(x, y);
        return seen;
    };
    const auto countIn = [&](int x, int last, QColor colour) {
        int n = 0;
        for (int y = 0; y <= last; ++y)
            n += at(x, y) == colour;
        return n;
    };

    EXPECT_EQ(at(30, 20), QColor(Qt::white));
    // A pen 5 pixels wide centred on y = 20 covers rows 18 to 22, well inside the 41 rows counted.
    EXPECT_EQ(countIn(30, 40, Qt::white), 5) << "the line's pen is 5 pixels wide";
    EXPECT_EQ(column(60, 20), (QList<QColor>{Qt::black, Qt::yellow, Qt::red}))
        << "outside, the rim, then the fill over the line drawn before";
    EXPECT_EQ(countIn(60, 20, Qt::yellow), 1) << "the rim's pen is 1 pixel wide";
    // The line ends at x = 120, so this column meets only the ring, at row 60 - 12 = 48, and then
    // the black inside it down to the centre.
    EXPECT_EQ(column(150, 60), (QList<QColor>{Qt::black, Qt::blue, Qt::black}))
        << "an unfilled ring leaves its inside alone";
    EXPECT_EQ(countIn(150, 60, Qt::blue), 1);
}

TEST_F(ResultWindowTest, SyntaxColourMapAsksItsOwnerForTheMap)
{
    auto window = keep(make(Kind::Axial));
    window->mnuSyntax->trigger();
    EXPECT_EQ(m_colourMaps, 1);
    EXPECT_TRUE(m_dialogs.shown().empty()) << "the colour map command has no message";

    // A window that nobody answers does nothing, and its scores are empty.
    auto orphan = keep(new ResultWindow(Kind::Junctions, m_dialogs));
    orphan->mnuSyntax->trigger();
    orphan->mnuCopy_Click();
    EXPECT_EQ(m_colourMaps, 1);
    m_dialogs.chooseSave(path(QStringLiteral("orphan.txt")));
    orphan->mnuAccessData_Click();
    // The export goes ahead with no scores and leaves an empty file; had none been written,
    // contents() would give its marker instead.
    EXPECT_EQ(contents(path(QStringLiteral("orphan.txt"))), QByteArray());
}

TEST_F(ResultWindowTest, ScoreExportWritesTheRecordsAndAddsTxtToANameWithoutExtension)
{
    const struct {
        Kind kind;
        const char *title;
        const char *text;
    } cases[] = {
        {Kind::Axial, "Saving the Axial Integration Values",
         "This let's you save the axial integration/access values to a  text file"},
        {Kind::Junctions, "Saving the Junction Integration Values",
         "This let's you save the junction/node integration/access values to a  text file"},
    };
    // The CR LF pairs must reach the file unchanged, neither doubled nor reduced to LF.
    const std::string records = "1,0\r\n2,1\r\n3,0\r\n";
    for (const auto &c : cases) {
        auto window = keep(make(c.kind, [&] { return records; }));
        // The names hold spaces and letters outside ASCII, so a path narrowed to a local encoding
        // on its way to the file would show up as a missing file.
        const QString stem = c.kind == Kind::Axial ? QStringLiteral("axial scores é") : QStringLiteral("Knoten ß 中");
        // Twice without extension (".txt" both times), once with another one.
        for (const QString &name : {stem, stem + "2", stem + ".csv"}) {
            m_dialogs.clearShown();
            m_dialogs.chooseSave(path(name));
            window->mnuAccessData->trigger();
            // First the message, then the save dialog, whose logged text is its filter. The log is
            // cleared before each export so that these positions count from 0.
            ASSERT_EQ(m_dialogs.shown().size(), 2u);
            EXPECT_EQ(m_dialogs.shown()[0].title, QString::fromLatin1(c.title));
            EXPECT_EQ(m_dialogs.shown()[0].text, QString::fromLatin1(c.text));
            EXPECT_EQ(m_dialogs.shown()[1].text, QStringLiteral("Text (*.txt)|*.txt"));
        }
        // The bare names gain ".txt", the second time as well as the first, while ".csv" is kept
        // as chosen.
        EXPECT_EQ(contents(path(stem + ".txt")), QByteArray::fromStdString(records));
        EXPECT_EQ(contents(path(stem + "2.txt")), QByteArray::fromStdString(records));
        EXPECT_EQ(contents(path(stem + ".csv")), QByteArray::fromStdString(records));
    }
}

TEST_F(ResultWindowTest, ScoreExportCancelledOrUnwritable)
{
    bool asked = false;
    auto window = keep(make(Kind::Axial, [&] {
        asked = true;
        return std::string("1,1\r\n");
    }));
    m_dialogs.cancelSave();
    window->mnuAccessData->trigger();
    EXPECT_EQ(m_dialogs.shown().size(), 2u) << "the message and the dialog only";
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());

    m_dialogs.clearShown();
    // The folder does not exist, so the file cannot be created and the error follows the message
    // and the dialog as the third entry.
    const QString target = path("no folder/scores.txt");
    m_dialogs.chooseSave(target);
    window->mnuAccessData->trigger();
    ASSERT_EQ(m_dialogs.shown().size(), 3u);
    const ScriptedDialogs::Shown &error = m_dialogs.shown().back();
    EXPECT_EQ(error.kind, ScriptedDialogs::Kind::FileError);
    EXPECT_EQ(error.title, QStringLiteral("Saving the Axial Integration Values"));
    // The error shows the path with the platform's own separators, so the expected path is
    // converted in the same way.
    EXPECT_TRUE(error.text.contains(QDir::toNativeSeparators(target))) << qPrintable(error.text);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(ResultWindowTest, EveryImageCommandShowsItsMessageEveryTime)
{
    auto window = keep(make(Kind::Junctions));
    // The two flags say which file dialog follows the message; it has to be given a cancel before
    // the trigger, because the dialog comes up while the command runs.
    const struct {
        QAction *action;
        const char *title;
        bool save;
        bool open;
    } cases[] = {
        {window->mnuOpen, "Opening the Map Window", false, true},
        {window->mnuMap, "Saving the Map Window", true, false},
        {window->mnuCopy, "Copying the Map Window", false, false},
        {window->mnuPaste, "Pasting into the Map Window", false, false},
        {window->mnuClear, "Clearing the Map Window", false, false},
    };
    // The second round shows that a message is not dropped once it has been seen.
    for (int round = 0; round < 2; ++round) {
        for (const auto &c : cases) {
            m_dialogs.clearShown();
            if (c.save)
                m_dialogs.cancelSave();
            if (c.open)
                m_dialogs.cancelOpen();
            c.action->trigger();
            ASSERT_FALSE(m_dialogs.shown().empty()) << c.title;
            EXPECT_EQ(m_dialogs.shown().front().kind, ScriptedDialogs::Kind::Message);
            EXPECT_EQ(m_dialogs.shown().front().title, QString::fromLatin1(c.title));
        }
    }
    // Clear is the last case and the log is emptied only before a trigger, so its message is still
    // there.
    EXPECT_EQ(m_dialogs.shown().front().text, QStringLiteral("This let's you clear whatever is in the current window"));
}

TEST_F(ResultWindowTest, PictureSavedAfterAScoreExportIsNeverNamedTxt)
{
    auto window = keep(make(Kind::Axial, [] { return std::string(); }));
    window->drawItems({{DrawItem::Kind::Segment, 0, 0, 3000, 3000, 0, 0, 0, {255, 0, 0}, 3, false, {}}});
    // The score export comes first so that its ".txt" could linger as the default extension. The
    // picture saved next must gain ".bmp" all the same.
    m_dialogs.chooseSave(path("scores"));
    window->mnuAccessData->trigger();
    m_dialogs.chooseSave(path("picture"));
    window->mnuMap->trigger();

    EXPECT_EQ(contents(path("scores.txt")), QByteArray());
    EXPECT_FALSE(QFileInfo::exists(path("picture.txt")));
    const PictureRead read = readPictureFile(path("picture.bmp"));
    ASSERT_TRUE(read.ok()) << qPrintable(read.error());
    // QImage compares unequal when the formats differ, even with the same pixels, so the file's
    // image is brought to RGB32 first.
    EXPECT_EQ(read.value().convertToFormat(QImage::Format_RGB32), window->Picture1->image());
}

TEST_F(ResultWindowTest, CopyInOneWindowPastesInTheOther)
{
    auto axial = keep(make(Kind::Axial));
    auto junctions = keep(make(Kind::Junctions));
    // 3000 by 2400 twips is 200 by 160 pixels, unlike the size the junction window starts with, so
    // the paste has to carry the size over as well as the pixels.
    axial->showAtMapSize(3000, 2400);
    axial->drawItems({{DrawItem::Kind::Segment, 150, 150, 2700, 2100, 0, 0, 0, {255, 0, 0}, 7, false, {}}});
    const QImage drawn = axial->Picture1->image();

    axial->mnuCopy->trigger();
    junctions->mnuPaste->trigger();
    EXPECT_EQ(junctions->Picture1->widthTwips(), 3000);
    EXPECT_EQ(junctions->Picture1->heightTwips(), 2400);
    EXPECT_EQ(junctions->Picture1->image(), drawn);

    junctions->mnuClear->trigger();
    EXPECT_FALSE(junctions->Picture1->hasPicture());
    // The red line ran from (10, 10) to (180, 140), passing x = 100 near y = 79 with a width of 7,
    // so this pixel was red until the clear.
    EXPECT_EQ(junctions->Picture1->image().pixelColor(100, 80), QColor(Qt::black));
    EXPECT_EQ(axial->Picture1->image(), drawn) << "clearing one window leaves the other";
}

TEST_F(ResultWindowTest, OpenLoadsAPictureAndABrokenOneChangesNothing)
{
    QImage ground(30, 20, QImage::Format_RGB32);
    ground.fill(QColor(90, 120, 30));
    ASSERT_EQ(writePictureFile(ground, path("ground é.bmp")).error(), QString());
    QFile truncated(path("broken.gif"));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    // The length is given because the data ends in a zero byte, at which a plain string would
    // stop. The file breaks off after the signature and the width, before any height or image
    // data.
    truncated.write("GIF89a\x04\x00", 8);
    truncated.close();

    auto window = keep(make(Kind::Axial));
    m_dialogs.chooseOpen(path("ground é.bmp"));
    window->mnuOpen->trigger();
    EXPECT_EQ(window->Picture1->image(), ground);
    // The box is 4 pixels wider than the image it loads, so 30 pixels make 34 * 15 = 510 twips.
    EXPECT_EQ(window->Picture1->widthTwips(), (30 + 4) * 15);

    m_dialogs.chooseOpen(path("broken.gif"));
    window->mnuOpen->trigger();
    EXPECT_EQ(m_dialogs.shown().back().kind, ScriptedDialogs::Kind::FileError);
    // Both the image and the box's size are checked again, since a failed load must not resize the
    // box either.
    EXPECT_EQ(window->Picture1->image(), ground);
    EXPECT_EQ(window->Picture1->widthTwips(), (30 + 4) * 15);
}

TEST_F(ResultWindowTest, ClosingDestroysTheWindow)
{
    // Not passed to keep(), since closing is what must delete it.
    QPointer<ResultWindow> window = make(Kind::Axial);
    window->showAtMapSize(1500, 1500);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->close();
    // The deletion is left to the event loop, so the test has to let events run until the QPointer
    // turns null, for two seconds at most.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 2000));
}

} // namespace
} // namespace vesk
