/*
 * Adds three zoom actions to a menu, wires each to one picture box and returns pointers to them.
 */
#include "windows/zoom_commands.h"

#include "platform/picture_box.h"

#include <QAction>
#include <QMenu>

namespace vesk {

ZoomCommands addZoomCommands(QMenu *view, PictureBox *box)
{
    ZoomCommands commands;
    // The box is also the connection's context: Qt drops the connection when the box is destroyed,
    // so the captured pointer is not used afterwards.
    commands.zoomIn = view->addAction(QStringLiteral("Zoom &In"), box, [box] { box->zoomBy(2.0); });
    commands.zoomIn->setObjectName(QStringLiteral("mnuZoomIn"));
    // Ctrl+= too: on most keyboards + is the shifted =.
    commands.zoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    // Half is the exact inverse of Zoom In's factor.
    commands.zoomOut = view->addAction(QStringLiteral("Zoom &Out"), box, [box] { box->zoomBy(0.5); });
    commands.zoomOut->setObjectName(QStringLiteral("mnuZoomOut"));
    commands.zoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    commands.wholeMap = view->addAction(QStringLiteral("&Whole Map"), box, [box] { box->showWholeMap(); });
    commands.wholeMap->setObjectName(QStringLiteral("mnuWholeMap"));
    commands.wholeMap->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    return commands;
}

} // namespace vesk
