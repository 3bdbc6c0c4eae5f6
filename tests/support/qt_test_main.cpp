// The main() of the window and platform tests: a QApplication on the offscreen
// platform (unless QT_QPA_PLATFORM names another), on a 1600 x 1000 screen at
// 96 dots per inch so that the maximised main window holds every control, with
// the program's font substitutes; then GoogleTest.

#include "platform/font_substitutes.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QTemporaryDir runtimeDir;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        QByteArray setting = "offscreen";
        QFile screens(runtimeDir.filePath(QStringLiteral("screens.json")));
        if (runtimeDir.isValid() && screens.open(QIODevice::WriteOnly)) {
            screens.write(R"({"windowFrameMargins": false, "screens": [{"name": "test", "x": 0, "y": 0,
                "width": 1600, "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            screens.close();
            setting += ":configfile=" + QFile::encodeName(screens.fileName());
        }
        qputenv("QT_QPA_PLATFORM", setting);
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid()) {
        QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    }

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // As in the program: only the main window's own closing ends a run.
    QApplication::setQuitOnLastWindowClosed(false);
    vesk::installFontSubstitutes();
    return RUN_ALL_TESTS();
}
