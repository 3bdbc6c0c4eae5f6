// The batch tool and the program share one core: a map drawn with the mouse
// and saved from the main window gives, through vesk-cli, byte for byte the
// files that the windows' own exports write.

#include "form1_test_fixture.h"

#include "windows/result_window.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

#ifdef VESK_CLI_PATH

class WindowToolIdentityTest : public Form1Test
{
protected:
    // vesk-cli COMMAND LINES -o OUTPUT, which must succeed.
    static void runTool(const char *command, const QString &lines, const QString &output)
    {
        QProcess tool;
        tool.start(QStringLiteral(VESK_CLI_PATH), {QString::fromLatin1(command), lines, "-o", output, "--quiet"});
        ASSERT_TRUE(tool.waitForFinished(60000)) << qPrintable(tool.errorString());
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }
};

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing: ") + path.toUtf8() + ">";
}

TEST_F(WindowToolIdentityTest, TheBatchToolReproducesEveryExportOfADrawnMap)
{
    // Two streets across, two down, a diagonal through all four and a short
    // street off one of them: values with many digits, junctions of three
    // lines' worth of depth.
    const std::vector<std::vector<QPointF>> drags = {
        {{300, 1500}, {3000, 1500}, {6000, 1500}},
        {{300, 3600}, {6000, 3600}},
        {{1500, 600}, {1500, 4500}},
        {{4500, 600}, {4500, 6000}},
        {{900, 300}, {3000, 2400}, {6000, 5400}},
        {{3000, 5400}, {5400, 5400}},
    };
    for (const auto &points : drags)
        drag(points);
    ASSERT_EQ(form->state().LineCount(), 6);

    QTemporaryDir folder;
    const auto file = [&](const char *name) { return folder.filePath(QString::fromUtf8(name)); };

    dialogs.chooseSave(file("Straßen plan é 中.txt"));
    form->ui().mnuAxial->trigger();
    form->ui().Command3->click();
    form->ui().Command4->click();
    ASSERT_TRUE(form->ui().Form3);
    ASSERT_TRUE(form->ui().Form4);
    ASSERT_GE(form->state().JunctionCount(), 2);
    dialogs.chooseSave(file("window junctions.txt"));
    form->ui().mnuJunctions->trigger();
    dialogs.chooseSave(file("window incidence.txt"));
    form->ui().mnuData->trigger();
    dialogs.chooseSave(file("window axial.txt"));
    form->ui().Form3->mnuAccessData->trigger();
    dialogs.chooseSave(file("window nodes.txt"));
    form->ui().Form4->mnuAccessData->trigger();
    for (const ScriptedDialogs::Shown &shown : dialogs.shown())
        ASSERT_NE(shown.kind, ScriptedDialogs::Kind::FileError) << qPrintable(shown.text);

    const struct {
        const char *command;
        const char *windowFile;
    } runs[] = {
        {"axial", "window axial.txt"},
        {"nodes", "window nodes.txt"},
        {"junctions", "window junctions.txt"},
        {"incidence", "window incidence.txt"},
    };
    for (const auto &r : runs) {
        SCOPED_TRACE(r.command);
        const QString output = file("tool ") + QString::fromLatin1(r.command) + ".txt";
        runTool(r.command, file("Straßen plan é 中.txt"), output);
        const QByteArray fromWindow = bytesOf(file(r.windowFile));
        EXPECT_FALSE(fromWindow.isEmpty());
        EXPECT_EQ(bytesOf(output), fromWindow);
    }
}

TEST_F(WindowToolIdentityTest, AfterAnUndoTheJunctionExportsMatchTheLinesLeft)
{
    // Five streets across and five down, and a diagonal through them all.
    for (int k = 0; k < 5; ++k) {
        const float at = 600 + 900 * static_cast<float>(k);
        drawLines({{300, at, 4500, at}, {at, 300, at, 4500}});
    }
    drawLines({{300, 300, 4500, 4500}});
    form->Command2_Click();
    ASSERT_EQ(form->state().LineCount(), 11);
    const int found = form->state().JunctionCount();
    ASSERT_EQ(form->ui().Text2->text(), Form1::countText(found));

    for (int i = 0; i < 4; ++i)
        form->ui().mnuUndo->trigger();
    ASSERT_EQ(form->state().LineCount(), 7);
    const int left = form->state().JunctionCount();
    EXPECT_LT(left, found);
    EXPECT_EQ(form->ui().Text2->text(), Form1::countText(left));

    QTemporaryDir folder;
    const auto file = [&](const char *name) { return folder.filePath(QString::fromUtf8(name)); };
    form->ui().Check1->setChecked(true);
    dialogs.chooseSave(file("lines.txt"));
    form->ui().mnuAxial->trigger();
    dialogs.chooseSave(file("window junctions.txt"));
    form->ui().mnuJunctions->trigger();
    dialogs.chooseSave(file("window incidence.txt"));
    form->ui().mnuData->trigger();
    for (const char *command : {"junctions", "incidence"}) {
        SCOPED_TRACE(command);
        const QString output = file("tool ") + QString::fromLatin1(command) + ".txt";
        runTool(command, file("lines.txt"), output);
        const QByteArray fromWindow = bytesOf(file("window ") + QString::fromLatin1(command) + ".txt");
        EXPECT_FALSE(fromWindow.isEmpty());
        EXPECT_EQ(bytesOf(output), fromWindow);
    }

    // Down to no line: no junction is left and both count boxes are empty.
    for (int i = 0; i < 7; ++i)
        form->ui().mnuUndo->trigger();
    EXPECT_EQ(form->state().JunctionCount(), 0);
    EXPECT_EQ(form->ui().Text2->text(), QString());
    dialogs.chooseSave(file("window junctions.txt")).allowReplace();
    form->ui().mnuJunctions->trigger();
    EXPECT_EQ(bytesOf(file("window junctions.txt")), QByteArray());
}

#endif

} // namespace
} // namespace vesk::test
