// VESK: draw an axial map over a street map and analyse its lines and
// junctions.

#include "export/partial_files.h"
#include "platform/font_substitutes.h"
#include "platform/qt_dialogs.h"
#include "windows/form1.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>

namespace {

// Without a display Qt would abort with a message about platform plugins;
// say plainly what is missing and how to run on a virtual screen instead.
bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char **argv)
{
    if (!displayAvailable()) {
        std::fputs("VESK needs a display, and this session has none (DISPLAY is not set).\n"
                   "Start it on a virtual screen instead:\n"
                   "  xvfb-run -a -s '-screen 0 1600x1000x24' vesk\n",
                   stderr);
        return 1;
    }

    // A save cut short by Ctrl+C, kill or logging out leaves no partial file.
    vesk::removePartialFilesOnInterrupt();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VESK"));
    // Where the program keeps its settings (Snap to Lines) and the recovery copy.
    QApplication::setOrganizationName(QStringLiteral("VESK"));
    // The program ends when its main window closes (or File, Quit), never
    // because the splash closed before the main window appeared.
    QApplication::setQuitOnLastWindowClosed(false);
    vesk::installFontSubstitutes();

    vesk::QtDialogs dialogs;
    vesk::Form1 form(dialogs);
    // Unsaved work is copied every two minutes, and offered again after a crash.
    constexpr int RecoveryInterval = 2 * 60 * 1000;
    form.enableRecovery(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                            + QStringLiteral("/recovery.gpkg"),
                        RecoveryInterval);
    return QApplication::exec();
}
