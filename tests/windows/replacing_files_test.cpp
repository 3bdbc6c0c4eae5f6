// Saves never replace an existing file without a question, whichever window
// saves and whatever extension rule turns the chosen name into the file's;
// opening a lines file never makes it the name the save dialogs propose; and a
// named pipe is refused before anything opens it.

#include "form1_test_fixture.h"

#include "windows/result_window.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

namespace vesk::test {
namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class ReplacingFilesTest : public Form1Test
{
protected:
    void SetUp() override
    {
        Form1Test::SetUp();
        ASSERT_TRUE(folder.isValid());
    }

    QString path(const QString &name) const { return folder.filePath(name); }

    std::vector<ScriptedDialogs::Shown> shownOfKind(ScriptedDialogs::Kind kind) const
    {
        std::vector<ScriptedDialogs::Shown> result;
        for (const ScriptedDialogs::Shown &shown : dialogs.shown())
            if (shown.kind == kind)
                result.push_back(shown);
        return result;
    }

    QTemporaryDir folder;
};

struct SaveCase {
    const char *name;
    std::function<void(Form1 &)> run;
    const char *extension; // what the command's rule adds to a bare name
};

const SaveCase saves[] = {
    {"map window picture", [](Form1 &f) { f.mnuMap_Click(); }, ".bmp"},
    {"axial lines", [](Form1 &f) { f.mnuAxial_Click(); }, ".txt"},
    {"junctions", [](Form1 &f) { f.mnuJunctions_Click(); }, ".txt"},
    {"incidence", [](Form1 &f) { f.mnuData_Click(); }, ".txt"},
    {"axial result picture", [](Form1 &f) { f.ui().Form3->mnuMap_Click(); }, ".bmp"},
    {"axial scores", [](Form1 &f) { f.ui().Form3->mnuAccessData_Click(); }, ".txt"},
    {"junction result picture", [](Form1 &f) { f.ui().Form4->mnuMap_Click(); }, ".bmp"},
    {"junction scores", [](Form1 &f) { f.ui().Form4->mnuAccessData_Click(); }, ".txt"},
};

TEST_F(ReplacingFilesTest, EverySaveAsksBeforeReplacingAFile)
{
    openBothResultWindows();
    for (const SaveCase &c : saves) {
        SCOPED_TRACE(c.name);
        const QString bare = path(QString::fromLatin1(c.name));
        const QString existing = bare + QString::fromLatin1(c.extension);
        writeBytes(existing, "precious");

        // Typed without its extension: the question is about the file that
        // would really be written. No shows the dialog again; Cancel there
        // leaves the file alone.
        dialogs.clearShown();
        dialogs.chooseSave(bare).refuseReplace().cancelSave();
        c.run(*form);
        const auto questions = shownOfKind(ScriptedDialogs::Kind::Replace);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].fileName, existing);
        EXPECT_EQ(shownOfKind(ScriptedDialogs::Kind::Save).size(), 2u) << "No returns to the dialog";
        EXPECT_EQ(bytesOf(existing), QByteArray("precious"));

        // No, then another name that is free: written there without a question.
        const QString other = path(QStringLiteral("other ") + QString::fromLatin1(c.name) + c.extension);
        dialogs.clearShown();
        dialogs.chooseSave(existing).refuseReplace().chooseSave(other);
        c.run(*form);
        EXPECT_EQ(shownOfKind(ScriptedDialogs::Kind::Replace).size(), 1u);
        EXPECT_EQ(bytesOf(existing), QByteArray("precious"));
        const QByteArray written = bytesOf(other);
        EXPECT_NE(written, QByteArray("<missing>"));

        // Yes replaces it.
        dialogs.chooseSave(existing).allowReplace();
        c.run(*form);
        EXPECT_EQ(bytesOf(existing), written);
        EXPECT_TRUE(shownOfKind(ScriptedDialogs::Kind::FileError).empty());
    }
}

TEST_F(ReplacingFilesTest, OpenedLinesAreNotProposedForTheNextSave)
{
    form->ui().Check1->setChecked(true);
    const QByteArray lines = "1,300,1500,3000,1500\r\n2,1500,600,1500,4500\r\n";
    const QString victim = path(QStringLiteral("victim.txt"));
    writeBytes(victim, lines);

    // Nothing saved yet: the save dialog after the open proposes no name.
    dialogs.chooseOpen(victim);
    form->mnuOpenLines_Click();
    ASSERT_EQ(form->state().LineCount(), 2);
    dialogs.cancelSave();
    form->mnuJunctions_Click();
    EXPECT_EQ(dialogs.shown().back().kind, ScriptedDialogs::Kind::Save);
    EXPECT_EQ(dialogs.shown().back().fileName, QString());

    // After a save, an open leaves the proposal at the saved name; Enter on
    // it asks before replacing that file, and the opened one is never touched.
    const QString saved = path(QStringLiteral("saved.txt"));
    dialogs.chooseSave(saved);
    form->mnuAxial_Click();
    dialogs.chooseOpen(victim).answerYes();
    form->mnuOpenLines_Click();
    dialogs.clearShown();
    dialogs.chooseSave(saved).refuseReplace().cancelSave();
    form->mnuJunctions_Click();
    ASSERT_GE(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().front().fileName, saved);
    EXPECT_EQ(bytesOf(victim), lines);
    EXPECT_EQ(bytesOf(saved), lines);
}

TEST_F(ReplacingFilesTest, ANamedPipeIsRefusedWithoutOpeningIt)
{
    form->ui().Check1->setChecked(true);
    drawLines({{300, 1500, 3000, 1500}});
    const QString pipe = path(QStringLiteral("lines.txt"));
    const QByteArray pipeName = QFile::encodeName(pipe);
    ASSERT_EQ(::mkfifo(pipeName.constData(), 0600), 0);

    // Should the window open the pipe, this writer lets that open return (at
    // once, with no data) instead of holding the test for good.
    std::atomic<bool> done{false};
    std::atomic<bool> opened{false};
    std::thread writer([&] {
        while (!done) {
            const int fd = ::open(pipeName.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                opened = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    dialogs.chooseOpen(pipe);
    form->mnuOpenLines_Click();
    done = true;
    writer.join();

    EXPECT_FALSE(opened) << "the pipe was opened";
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].kind, ScriptedDialogs::Kind::FileError);
    EXPECT_EQ(dialogs.shown()[1].title, QStringLiteral("Opening Axial Lines"));
    EXPECT_EQ(dialogs.shown()[1].text, pipe + QStringLiteral(": not a regular file (a named pipe)"));
    EXPECT_EQ(form->state().LineCount(), 1);
}

} // namespace
} // namespace vesk::test
