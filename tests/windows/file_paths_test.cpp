// Every file command of the main window and both result windows, with names
// that hold blanks and letters beyond ASCII, and with targets that cannot be
// written or read: a missing folder, a path through a regular file, a folder
// where the file should be, and a disk that refuses the bytes. A failure shows
// one box naming the file and changes nothing on disk or in the window.

#include "form1_test_fixture.h"

#include "file_size_limit.h"
#include "platform/picture_files.h"
#include "windows/result_window.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <map>

namespace vesk::test {
namespace {

// What a folder holds, recursively: each path with a digest of its bytes.
std::map<QString, QByteArray> contentsOf(const QString &folder)
{
    // Keys are paths relative to the folder, so two snapshots of the same tree compare equal only
    // if no entry was added, removed, renamed or given other bytes.
    std::map<QString, QByteArray> result;
    // Hidden entries are listed too; otherwise a leftover temporary file with a leading dot would
    // go unnoticed in the comparison.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        // The word stands for a folder, and it also stays in place for a file that cannot be
        // opened, so such an entry still counts by its path though not by its bytes.
        QByteArray digest = "folder";
        QFile file(entry);
        if (!it.fileInfo().isDir() && file.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
        result[QDir(folder).relativeFilePath(entry)] = digest;
    }
    return result;
}

// The marker keeps an absent file apart from an empty one, which reads as an empty array. The save
// test relies on that to tell that its reference file was written at all.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class FilePathsTest : public Form1Test
{
protected:
    // The base fixture must be set up first, since the result windows are opened through it. The
    // boxes recorded while they open are cleared at the end, so a test's first look at the record
    // holds only its own.
    void SetUp() override
    {
        Form1Test::SetUp();
        ASSERT_TRUE(folder.isValid());
        root = folder.path();
        awkward = root + QStringLiteral("/Pläne ß 中 é");
        ASSERT_TRUE(QDir().mkpath(awkward));
        // A regular file to be used as if it were a folder: a target such as file.txt/map.bmp
        // below it can be neither created nor opened.
        QFile plainFile(root + QStringLiteral("/file.txt"));
        ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
        plainFile.write("a plain file, not a folder");
        plainFile.close();

        openBothResultWindows();
        dialogs.clearShown();
    }

    // The file error boxes shown since the last clearShown().
    std::vector<ScriptedDialogs::Shown> errors() const
    {
        std::vector<ScriptedDialogs::Shown> result;
        for (const ScriptedDialogs::Shown &shown : dialogs.shown())
            if (shown.kind == ScriptedDialogs::Kind::FileError)
                result.push_back(shown);
        return result;
    }

    QTemporaryDir folder;
    QString root;
    QString awkward; // a folder whose own name holds blanks and non-ASCII letters
};

// One row of the save table. The command is a function taking the form, so the same steps can
// drive the main window and both result windows, and the title is what the command's error box
// must carry.
struct SaveCommand {
    const char *name;
    std::function<void(Form1 &)> run;
    const char *title;
    const char *extension; // the name's own, so that none is added
};

// The rows for Form3 and Form4 look the window up when they run and do not check it for null, so
// both result windows must be open by then; SetUp sees to that.
const SaveCommand saveCommands[] = {
    {"map window picture", [](Form1 &f) { f.mnuMap_Click(); }, "Saving the Map Window", ".bmp"},
    {"axial lines", [](Form1 &f) { f.mnuAxial_Click(); }, "Saving the Axial Lines", ".txt"},
    {"junctions", [](Form1 &f) { f.mnuJunctions_Click(); }, "Saving the Junctions-Nodes", ".txt"},
    {"incidence", [](Form1 &f) { f.mnuData_Click(); }, "Saving the Data Matrix", ".txt"},
    {"axial result picture", [](Form1 &f) { f.ui().Form3->mnuMap_Click(); }, "Saving the Map Window", ".png"},
    {"axial scores", [](Form1 &f) { f.ui().Form3->mnuAccessData_Click(); }, "Saving the Axial Integration Values",
     ".txt"},
    {"junction result picture", [](Form1 &f) { f.ui().Form4->mnuMap_Click(); }, "Saving the Map Window", ".bmp"},
    {"junction scores", [](Form1 &f) { f.ui().Form4->mnuAccessData_Click(); }, "Saving the Junction Integration Values",
     ".txt"},
};

// Each command first writes a reference under a plain name, then must write identical bytes under
// the awkward names, and last must fail four ways without touching the disk or the map. No
// command's expected content is spelled out, only that it does not depend on the name.
TEST_F(FilePathsTest, EverySaveTakesAwkwardNamesAndFailsWithoutHarm)
{
    for (const SaveCommand &c : saveCommands) {
        SCOPED_TRACE(c.name);
        const QString extension = QString::fromLatin1(c.extension);
        // Gives each command its own file names in the shared root: "axial scores" becomes
        // "axial_scores", so the plain target is axial_scores.txt and no row meets a file of
        // another.
        const QString stem = QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'));

        // The same bytes under a plain name and under awkward ones.
        dialogs.clearShown();
        const QString plain = root + "/" + stem + extension;
        dialogs.chooseSave(plain);
        c.run(*form);
        const QByteArray reference = bytesOf(plain);
        // Without this check a save that wrote nothing would pass, because two missing files yield
        // the same marker.
        ASSERT_NE(reference, QByteArray("<missing>"));
        for (const QString &name :
             {QStringLiteral("map with spaces"), QStringLiteral("Straße é"), QStringLiteral("地图 中")}) {
            const QString target = awkward + "/" + stem + " " + name + extension;
            dialogs.chooseSave(target);
            c.run(*form);
            EXPECT_EQ(bytesOf(target), reference) << qPrintable(target);
        }
        EXPECT_TRUE(errors().empty());

        // An existing good file in the way of each failure.
        const QString good = root + "/good " + stem + extension;
        QFile goodFile(good);
        ASSERT_TRUE(goodFile.open(QIODevice::WriteOnly));
        goodFile.write("good");
        goodFile.close();
        // A folder bearing the full name of the third failing target, extension included, so the
        // save meets a folder where its file should go.
        ASSERT_TRUE(QDir(root).mkdir("taken " + stem + extension));

        const struct {
            const char *why;
            QString target;
            bool diskRefuses;
        } failures[] = {
            {"missing folder", root + "/no such folder/" + stem + extension, false},
            {"path through a file", root + "/file.txt/" + stem + extension, false},
            {"folder as target", root + "/taken " + stem + extension, false},
            {"disk refuses the bytes", good, true},
        };
        for (const auto &f : failures) {
            SCOPED_TRACE(f.why);
            // Taken anew for each failure and after the good file and the folder exist, so any
            // difference afterwards comes from this one command.
            const std::map<QString, QByteArray> before = contentsOf(root);
            const QImage map = form->ui().Picture1->image();
            dialogs.clearShown();
            dialogs.chooseSave(f.target);
            // True only for the good file, the one target that already exists as a file. Only
            // there is consent to replacing scripted, so that the save gets as far as writing.
            if (QFileInfo(f.target).isFile())
                dialogs.allowReplace();
            if (f.diskRefuses) {
                // The limit covers the whole process, so it lives in this block alone: its
                // destructor restores the old limit before the checks below, and also when the
                // assertion leaves the test early.
                TinyFileSizeLimit limit;
                ASSERT_TRUE(limit.isSet());
                c.run(*form);
            } else {
                c.run(*form);
            }
            const auto shown = errors();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, QString::fromLatin1(c.title));
            EXPECT_TRUE(shown[0].text.contains("\"" + QDir::toNativeSeparators(f.target) + "\""))
                << qPrintable(shown[0].text);
            // Asks for some reason between the colon and the closing full stop without fixing its
            // wording, which depends on the kind of failure.
            EXPECT_TRUE(shown[0].text.contains(QRegularExpression(QStringLiteral("could not be written: .+\\.$"))))
                << qPrintable(shown[0].text);
            EXPECT_EQ(contentsOf(root), before) << "nothing made, nothing changed, no temporary left";
            EXPECT_EQ(form->ui().Picture1->image(), map);
        }
        EXPECT_EQ(bytesOf(good), QByteArray("good"));
    }
}

// The failing targets come before the good one, so each failure is compared with the picture or
// lines held until then, and the final successful open shows that the command still works after
// them.
TEST_F(FilePathsTest, EveryOpenTakesAwkwardNamesAndFailsWithoutChange)
{
    // One even colour at a small size, so the picture loaded later can be compared as a whole with
    // the one made here.
    QImage ground(40, 30, QImage::Format_RGB32);
    ground.fill(qRgb(30, 140, 200));
    const QString picture = awkward + QStringLiteral("/Straße é 中 map.bmp");
    ASSERT_EQ(writePictureFile(ground, picture).error(), QString());
    const QString lines = awkward + QStringLiteral("/Achsen ß 中 é.txt");
    QFile linesFile(lines);
    ASSERT_TRUE(linesFile.open(QIODevice::WriteOnly));
    // Five fields a row: the line's number, then x1, y1, x2, y2. The first row must load as {150,
    // 150, 1500, 150}, without its number.
    linesFile.write("1,150,150,1500,150\r\n2,300,0,300,1500\r\n");
    linesFile.close();
    // Folders with the extensions the two kinds of open command expect, so the name looks right
    // and only the type of the entry is wrong.
    ASSERT_TRUE(QDir(root).mkdir("folder.bmp"));
    ASSERT_TRUE(QDir(root).mkdir("folder.txt"));

    const struct {
        const char *name;
        std::function<void()> run;
        // A function, not a stored image, because the picture is read before and again after the
        // command.
        std::function<QImage()> picture; // what the command changes, as a picture
        QString good;
        const char *extension;
        const char *title;
    } opens[] = {
        {"base map", [this] { form->mnuOpen_Click(); }, [this] { return form->ui().Picture1->image(); }, picture,
         ".bmp", "Opening the Map Window"},
        {"axial result picture", [this] { form->ui().Form3->mnuOpen_Click(); },
         [this] { return form->ui().Form3->Picture1->image(); }, picture, ".bmp", "Opening the Map Window"},
        {"junction result picture", [this] { form->ui().Form4->mnuOpen_Click(); },
         [this] { return form->ui().Form4->Picture1->image(); }, picture, ".bmp", "Opening the Map Window"},
    };
    for (const auto &c : opens) {
        SCOPED_TRACE(c.name);
        const QString extension = QString::fromLatin1(c.extension);
        for (const QString &target : {root + "/no such folder/map" + extension, root + "/file.txt/map" + extension,
                                      root + "/folder" + extension}) {
            const QImage before = c.picture();
            dialogs.clearShown();
            dialogs.chooseOpen(target);
            c.run();
            const auto shown = errors();
            ASSERT_EQ(shown.size(), 1u) << qPrintable(target);
            EXPECT_EQ(shown[0].title, QString::fromLatin1(c.title));
            EXPECT_TRUE(shown[0].text.contains(QDir::toNativeSeparators(target))) << qPrintable(shown[0].text);
            EXPECT_EQ(c.picture(), before);
        }
        dialogs.clearShown();
        dialogs.chooseOpen(c.good);
        c.run();
        EXPECT_TRUE(errors().empty());
        EXPECT_EQ(c.picture(), ground);
    }

    // Open Axial Lines: the failures first, then the awkward name.
    const std::vector<AxialLine> drawn = form->state().Lines;
    for (const QString &target :
         {root + "/no such folder/lines.txt", root + "/file.txt/lines.txt", root + "/folder.txt"}) {
        dialogs.clearShown();
        dialogs.chooseOpen(target);
        form->mnuOpenLines_Click();
        const auto shown = errors();
        ASSERT_EQ(shown.size(), 1u) << qPrintable(target);
        EXPECT_EQ(shown[0].title, QStringLiteral("Opening Axial Lines"));
        EXPECT_TRUE(shown[0].text.contains(QDir::toNativeSeparators(target))) << qPrintable(shown[0].text);
        EXPECT_EQ(form->state().Lines, drawn);
    }
    dialogs.clearShown();
    // The successful open is scripted with a yes as well as a file name; the failing ones above
    // get no answer, only the box is expected.
    dialogs.chooseOpen(lines).answerYes();
    form->mnuOpenLines_Click();
    EXPECT_TRUE(errors().empty());
    // The whole list is compared, so the two lines of the file must be all the state holds, in
    // file order.
    EXPECT_EQ(form->state().Lines, (std::vector<AxialLine>{{150, 150, 1500, 150}, {300, 0, 300, 1500}}));
}

} // namespace
} // namespace vesk::test
