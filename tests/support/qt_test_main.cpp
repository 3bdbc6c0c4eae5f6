// The main() of the window and platform tests: a QApplication on the offscreen
// platform (unless QT_QPA_PLATFORM says otherwise), the program's font
// substitutes, then GoogleTest.

#include "platform/font_substitutes.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtimeDir;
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
