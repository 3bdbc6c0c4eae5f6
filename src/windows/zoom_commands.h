#pragma once

class QAction;
class QMenu;

namespace vesk {

class PictureBox;

// The zoom commands of a View menu, acting on one picture box: Zoom In
// (Ctrl++), Zoom Out (Ctrl+-) and Whole Map (Ctrl+0). Each doubles, halves or
// fits the box's view about its centre; the drawing itself is untouched.
struct ZoomCommands {
    QAction *zoomIn = nullptr;
    QAction *zoomOut = nullptr;
    QAction *wholeMap = nullptr;
};

ZoomCommands addZoomCommands(QMenu *view, PictureBox *box);

} // namespace vesk
