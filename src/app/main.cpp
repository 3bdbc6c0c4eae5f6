// VESK: draw an axial map over a street map and analyse its lines and
// junctions.

#include "platform/font_substitutes.h"
#include "platform/qt_dialogs.h"
#include "windows/form1.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VESK"));
    // The program ends when its main window closes (or File, Quit), never
    // because the splash closed before the main window appeared.
    QApplication::setQuitOnLastWindowClosed(false);
    vesk::installFontSubstitutes();

    vesk::QtDialogs dialogs;
    vesk::Form1 form(dialogs);
    return QApplication::exec();
}
