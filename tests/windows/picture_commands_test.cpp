/*
 * Runs the save, open, copy, paste and clear commands on picture boxes without a main window.
 * ScriptedDialogs stands in for the user: a test queues an answer, calls the command, then reads
 * which boxes were shown and in what order. Saved files are read back from a temporary folder and
 * compared with the box's image. Copy and paste pass pictures through a PictureStore, so the same
 * store has to be given to both.
 */
#include "windows/picture_commands.h"

#include "platform/picture_box.h"
#include "platform/picture_files.h"
#include "scripted_dialogs.h"
#include "windows/picture_store.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace vesk {
namespace {

using test::ScriptedDialogs;
namespace pc = picture_commands;

// Counts the pixels of the image that differ from the colour.
int pixelsNot(const QImage &image, QColor colour)
{
    // Each comparison adds 0 or 1. An image without pixels also gives 0, so callers check the size
    // separately when it matters.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) != colour;
    return count;
}

// A map-like picture box: a background picture with a line drawn over it.
void prepare(PictureBox &box, QColor ground, int widthPx, int heightPx)
{
    // The picture is set before the line is drawn, since a new picture takes the drawings away.
    // The line runs from pixel (10, 10) to 20 pixels short of the right and bottom edges: in a 40
    // x 30 picture it ends at 300 and 150 twips, pixel (20, 10).
    QImage picture(widthPx, heightPx, QImage::Format_RGB32);
    picture.fill(ground);
    box.setPicture(picture);
    box.setDrawWidth(3);
    box.drawLine(150, 150, widthPx * 15 - 300, heightPx * 15 - 300, Qt::red);
}

class PictureCommandsTest : public ::testing::Test
{
protected:
    // Builds a name in the temporary folder; it doesn't create the file.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    ScriptedDialogs m_dialogs;
    // Commands leave their filter here, so a test can read it after the call.
    CommonDialog m_dialog;
    QWidget m_window;
    QTemporaryDir m_dir;
};

// The run function takes whatever one of the commands may need, so commands with different
// parameters fit one table; each lambda ignores the rest. The last argument says whether the
// command explains itself first.
struct MessageCase {
    const char *name;
    std::function<void(ScriptedDialogs &, CommonDialog &, PictureBox &, PictureStore &, bool)> run;
    const char *title;
    const char *text;
};

// ctest names the case by its name, not by its bytes.
void PrintTo(const MessageCase &c, std::ostream *os)
{
    *os << c.name;
}

// Joins the dialogs and the folder of the plain fixture with gtest's parameter, and adds nothing
// of its own.
class PictureCommandMessageTest : public PictureCommandsTest, public ::testing::WithParamInterface<MessageCase>
{
};

TEST_P(PictureCommandMessageTest, ShowsItsMessageOnlyWhenAsked)
{
    const MessageCase c = GetParam();
    // Each round has a new box and store and an empty dialog record, so nothing from the round
    // with the message can be found in the round without it.
    for (const bool show : {true, false}) {
        PictureBox box;
        PictureStore store(QStringLiteral("frmPictureStore"));
        m_dialogs.clearShown();
        c.run(m_dialogs, m_dialog, box, store, show);
        const QStringList titles = m_dialogs.titles();
        if (show) {
            // An ASSERT, because the front() calls below need at least one entry.
            ASSERT_FALSE(titles.isEmpty());
            EXPECT_EQ(m_dialogs.shown().front().kind, ScriptedDialogs::Kind::Message);
            EXPECT_EQ(titles.front(), QString::fromUtf8(c.title));
            EXPECT_EQ(m_dialogs.texts().front(), QString::fromUtf8(c.text));
        } else {
            // Other boxes may still appear in this round, such as the save dialog, so the check is
            // for the absence of this title and not for silence.
            EXPECT_FALSE(titles.contains(QString::fromUtf8(c.title)));
        }
    }
}

// The lambda at the end names each test after its case. gtest accepts letters, digits and
// underscores in such names, so a case name with a space would not do.
INSTANTIATE_TEST_SUITE_P(
    Commands, PictureCommandMessageTest,
    ::testing::Values(
        MessageCase{"SaveMain",
                    [](ScriptedDialogs &d, CommonDialog &dialog, PictureBox &box, PictureStore &, bool show) {
                        // Queued in both rounds: save asks for a file whether or not it shows its
                        // message, and Cancel ends it without writing one.
                        d.cancelSave();
                        pc::save(nullptr, d, dialog, box, pc::Window::Main, show);
                    },
                    "Saving the Map Window", "This let's you save the graphics in the window as a jpg,gif or bmp file"},
        MessageCase{"SaveResult",
                    [](ScriptedDialogs &d, CommonDialog &dialog, PictureBox &box, PictureStore &, bool show) {
                        d.cancelSave();
                        pc::save(nullptr, d, dialog, box, pc::Window::Result, show);
                    },
                    "Saving the Map Window", "This let's you save the graphics in the window as a jpeg file"},
        MessageCase{"Copy",
                    [](ScriptedDialogs &d, CommonDialog &, PictureBox &box, PictureStore &store, bool show) {
                        pc::copy(nullptr, d, box, store, show);
                    },
                    "Copying the Map Window", "This let's you copy the contents of the window to a clipboard"},
        MessageCase{"Paste",
                    [](ScriptedDialogs &d, CommonDialog &, PictureBox &box, PictureStore &store, bool show) {
                        pc::paste(nullptr, d, box, store, show);
                    },
                    "Pasting into the Map Window",
                    "This let's you paste whatever you most recently copied to the clipboard to the "
                    "current window"},
        MessageCase{"Clear",
                    [](ScriptedDialogs &d, CommonDialog &, PictureBox &box, PictureStore &, bool show) {
                        pc::clear(nullptr, d, box, show);
                    },
                    "Clearing the Map Window", "This let's you clear whatever is in the current window"}),
    [](const auto &info) { return std::string(info.param.name); });

// The name typed in the dialog, the name the file should get, and its format as QImageReader
// reports it.
struct SaveCase {
    const char *chosen;
    const char *written;
    const char *format;
};

TEST_F(PictureCommandsTest, SaveWritesTheImageWithDrawingsInTheFormatOfTheName)
{
    // The extensions bmp, jpg and png are kept and choose the format. Any other name gets ".bmp"
    // added, even one with an extension: "plan.gif" becomes "plan.gif.bmp". The written names all
    // differ, which the file count at the end depends on.
    const SaveCase cases[] = {
        {"plan.bmp", "plan.bmp", "bmp"},
        {"plan.jpg", "plan.jpg", "jpeg"},
        {"plan.png", "plan.png", "png"},
        {"sketch", "sketch.bmp", "bmp"},
        {"plan.gif", "plan.gif.bmp", "bmp"},
        {"plan.txt", "plan.txt.bmp", "bmp"},
        {"Karte ß 中.bmp", "Karte ß 中.bmp", "bmp"},
    };
    PictureBox box;
    prepare(box, QColor(230, 220, 200), 40, 30);
    for (const SaveCase &c : cases) {
        m_dialogs.clearShown();
        m_dialogs.chooseSave(path(QString::fromUtf8(c.chosen)));
        const QString written = pc::save(&m_window, m_dialogs, m_dialog, box, pc::Window::Main, false);
        const QString expected = path(QString::fromUtf8(c.written));
        EXPECT_EQ(written, expected);
        EXPECT_EQ(m_dialog.filter,
                  QStringLiteral("Graphics (*.jpg, *.gif, *.bmp*)|*.jpg; *.jpeg; *.gif; *.bmp; *.png"));
        EXPECT_EQ(m_dialogs.shown().size(), 1u) << "only the save dialog: " << c.chosen;

        QImageReader reader(expected);
        // Makes the reader go by the bytes and ignore the extension; otherwise the name could hide
        // a file written in the wrong format.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.chosen;
        const QImage saved = reader.read();
        ASSERT_EQ(saved.size(), box.image().size()) << c.chosen;
        // JPEG loses detail, so its size is all that is compared. The other formats must give back
        // the same pixels, after conversion because the reader may choose another pixel format.
        if (QByteArray(c.format) != "jpeg") {
            EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), box.image()) << c.chosen;
        }
    }
    // One file for each case, so no save left a second file behind or wrote over an earlier one.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), std::size(cases));
}

TEST_F(PictureCommandsTest, SaveCancelledWritesNothingAndSaysNothing)
{
    PictureBox box;
    m_dialogs.cancelSave();
    // An empty string is the answer for "nothing written", after Cancel here and after a failed
    // write in the next test.
    EXPECT_EQ(pc::save(&m_window, m_dialogs, m_dialog, box, pc::Window::Result, false), QString());
    ASSERT_EQ(m_dialogs.shown().size(), 1u);
    EXPECT_EQ(m_dialogs.shown().front().kind, ScriptedDialogs::Kind::Save);
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(PictureCommandsTest, SaveThatCannotWriteSaysWhichFileAndWhy)
{
    PictureBox box;
    // The folder "gone" is not created, so the write has to fail.
    const QString target = path("gone/plan.bmp");
    m_dialogs.chooseSave(target);
    EXPECT_EQ(pc::save(&m_window, m_dialogs, m_dialog, box, pc::Window::Main, false), QString());
    // The save dialog comes first, then the error box.
    ASSERT_EQ(m_dialogs.shown().size(), 2u);
    const ScriptedDialogs::Shown &box2 = m_dialogs.shown().back();
    EXPECT_EQ(box2.kind, ScriptedDialogs::Kind::FileError);
    EXPECT_EQ(box2.title, QStringLiteral("Saving the Map Window"));
    EXPECT_TRUE(box2.text.contains(QDir::toNativeSeparators(target))) << qPrintable(box2.text);
    EXPECT_TRUE(box2.text.contains("does not exist")) << qPrintable(box2.text);
}

TEST_F(PictureCommandsTest, OpenMakesThePictureTheBackgroundAndSizesTheBox)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 90));
    // An empty error means the file was written; the rest of the test needs it, hence the ASSERT.
    ASSERT_EQ(writePictureFile(picture, path("ground.png")).error(), QString());

    PictureBox box;
    box.setBackColor(Qt::black);
    // The box starts with a larger picture and a red line, so that both the new size and the loss
    // of the old drawing can be seen.
    prepare(box, QColor(250, 250, 250), 120, 90);
    m_dialogs.chooseOpen(path("ground.png"));
    EXPECT_TRUE(pc::open(&m_window, m_dialogs, m_dialog, box));

    // The explanation comes first, then the file dialog, which is recorded without a title.
    EXPECT_EQ(m_dialogs.titles(), (QStringList{"Opening the Map Window", QString()}));
    EXPECT_EQ(m_dialogs.texts().front(),
              QStringLiteral("This let's you open a map in the window from a jpeg or bitmap file"));
    EXPECT_EQ(m_dialog.filter, pc::pictureFilter());
    // Four pixels more than the picture at 15 twips each: 44 * 15 = 660 across and 34 * 15 = 510
    // down. The image itself stays 40 x 30.
    EXPECT_EQ(box.widthTwips(), (40 + 4) * 15);
    EXPECT_EQ(box.heightTwips(), (30 + 4) * 15);
    EXPECT_EQ(box.image(), picture) << "the drawings are gone with the old picture";
}

TEST_F(PictureCommandsTest, OpenOfABrokenOrCancelledPictureChangesNothing)
{
    QFile text(path("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all");
    // Closed at once so that the buffered text is on disk before the command reads it.
    text.close();

    PictureBox box;
    prepare(box, QColor(250, 250, 250), 50, 40);
    const QImage before = box.image();
    const QSize sizeBefore = box.size();

    m_dialogs.chooseOpen(path("notes.jpg"));
    EXPECT_FALSE(pc::open(&m_window, m_dialogs, m_dialog, box));
    // The message, the file dialog and the error box, in that order, so back() is the error.
    ASSERT_EQ(m_dialogs.shown().size(), 3u);
    const ScriptedDialogs::Shown &error = m_dialogs.shown().back();
    EXPECT_EQ(error.kind, ScriptedDialogs::Kind::FileError);
    EXPECT_EQ(error.title, QStringLiteral("Opening the Map Window"));
    EXPECT_TRUE(error.text.contains(QDir::toNativeSeparators(path("notes.jpg"))));

    m_dialogs.clearShown();
    m_dialogs.cancelOpen();
    EXPECT_FALSE(pc::open(&m_window, m_dialogs, m_dialog, box));
    EXPECT_EQ(m_dialogs.shown().size(), 2u) << "the message and the dialog, nothing after Cancel";

    // Compared once, after both attempts, since neither the refused file nor Cancel may leave a
    // trace.
    EXPECT_EQ(box.image(), before);
    EXPECT_EQ(box.size(), sizeBefore);
}

TEST_F(PictureCommandsTest, CopyThenPasteCarriesTheDrawingsToAnotherBoxOfAnotherSize)
{
    PictureStore store(QStringLiteral("frmPictureStore"));
    PictureBox source, destination;
    prepare(source, QColor(240, 230, 210), 60, 45);
    prepare(destination, QColor(0, 0, 0), 100, 80);
    // Kept from before the copy, because copying changes the source: its drawings are merged into
    // its picture.
    const QImage drawn = source.image();

    pc::copy(&m_window, m_dialogs, source, store, false);
    EXPECT_TRUE(source.hasPicture());
    EXPECT_EQ(source.picture(), drawn) << "the drawings became part of the picture";
    EXPECT_EQ(source.image(), drawn) << "what the window shows does not change";

    pc::paste(&m_window, m_dialogs, destination, store, false);
    // The destination started at 100 x 80 and must take the source's size, 60 x 45, or the images
    // below could not be equal.
    EXPECT_EQ(destination.widthTwips(), source.widthTwips());
    EXPECT_EQ(destination.heightTwips(), source.heightTwips());
    EXPECT_EQ(destination.image(), drawn);
}

TEST_F(PictureCommandsTest, PasteGivesTheImageOfTheLastCopyOverWhatTheBoxShowed)
{
    PictureStore store(QStringLiteral("frmPictureStore"));
    PictureBox first, second, destination;
    // The two sources differ in ground colour alone, so the pasted image tells which copy it came
    // from.
    prepare(first, QColor(255, 255, 255), 30, 20);
    prepare(second, QColor(0, 0, 255), 30, 20);
    pc::copy(&m_window, m_dialogs, first, store, false);
    pc::copy(&m_window, m_dialogs, second, store, false);

    // A destination with its own picture, larger than the store: the paste
    // takes the store's size, so it shows the second copy exactly.
    prepare(destination, QColor(0, 255, 0), 50, 50);
    pc::paste(&m_window, m_dialogs, destination, store, false);
    EXPECT_EQ(destination.image(), second.image());
}

TEST_F(PictureCommandsTest, PasteBeforeAnyCopyGivesTheStoresBlankArea)
{
    PictureStore store(QStringLiteral("frmPictureStore"));
    PictureBox destination;
    prepare(destination, QColor(200, 0, 0), 100, 100);
    pc::paste(&m_window, m_dialogs, destination, store, false);
    // The store's size before any copy: 4815 / 15 = 321 by 3375 / 15 = 225 pixels. The destination
    // takes it over and loses its own 100 x 100 picture.
    EXPECT_EQ(destination.widthTwips(), 4815);
    EXPECT_EQ(destination.heightTwips(), 3375);
    EXPECT_EQ(pixelsNot(destination.image(), store.box()->backColor()), 0);
}

TEST_F(PictureCommandsTest, ClearLeavesOnlyTheBackgroundColourAtTheSameSize)
{
    PictureBox box;
    box.setBackColor(Qt::black);
    prepare(box, QColor(240, 230, 210), 70, 50);
    // Clearing takes away the picture and the line but must not resize the box, so the size is
    // kept for comparison.
    const QSize size = box.size();
    pc::clear(&m_window, m_dialogs, box, false);
    EXPECT_FALSE(box.hasPicture());
    EXPECT_EQ(box.size(), size);
    EXPECT_EQ(pixelsNot(box.image(), Qt::black), 0);

    // Then Save: the file holds the plain rectangle.
    m_dialogs.chooseSave(path("cleared"));
    // The chosen name has no extension, so ".bmp" is added. The ASSERT stops here if nothing was
    // saved, as the file is read next.
    ASSERT_EQ(pc::save(&m_window, m_dialogs, m_dialog, box, pc::Window::Result, false), path("cleared.bmp"));
    const PictureRead read = readPictureFile(path("cleared.bmp"));
    ASSERT_TRUE(read.ok()) << qPrintable(read.error());
    // The size is checked along with the colour, because an empty image would pass the pixel
    // count.
    EXPECT_EQ(read.value().size(), QSize(70, 50));
    EXPECT_EQ(pixelsNot(read.value(), Qt::black), 0);
}

} // namespace
} // namespace vesk
