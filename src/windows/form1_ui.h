#pragma once

#include "platform/dialogs.h"

#include <QPointer>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace vesk {

class Form2;
class FrmHelp;
class FrmSplash;
class GuidancePanel;
class PictureBox;
class PictureStore;
class ResultWindow;

// The controls of the main window, named as the program's conventions name
// them. setupUi makes them all, with their captions, tooltips, colours and
// object names, and the menus; the window connects its handlers and places
// them. The widgets belong to the window.
struct Form1Ui {
    PictureBox *Picture1 = nullptr; // the map window
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Command12 = nullptr; // Cancel, beside the progress bar during a long run
    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command5 = nullptr;
    QPushButton *Command8 = nullptr;
    QPushButton *Command9 = nullptr;
    QPushButton *Command11 = nullptr;
    QCheckBox *Check1 = nullptr;
    QLabel *Image1 = nullptr;

    // The guidance panel and, for short, its controls.
    GuidancePanel *guidance = nullptr;
    QLabel *Label1 = nullptr;
    QTextEdit *Text3 = nullptr;
    QTextEdit *Text4 = nullptr;
    QTextEdit *Text5 = nullptr;
    QTextEdit *Text6 = nullptr;
    QTextEdit *Text7 = nullptr;
    PictureBox *Picture2 = nullptr; // the preview
    QLabel *Label2 = nullptr;

    CommonDialog CommonDialog1;

    QAction *mnuFile = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuOpenLines = nullptr;
    QAction *mnuImportLines = nullptr;
    QAction *mnuSave = nullptr;
    QAction *mnuMap = nullptr;
    QAction *mnuAxial = nullptr;
    QAction *mnuJunctions = nullptr;
    QAction *mnuData = nullptr;
    QAction *mnuLinesMeasures = nullptr;
    QAction *mnuDrawing = nullptr;
    QAction *mnuQuit = nullptr;
    QAction *mnuEdit = nullptr;
    QAction *mnuUndo = nullptr;
    QAction *mnuCopy = nullptr;
    QAction *mnuPaste = nullptr;
    QAction *mnuClear = nullptr;
    // Editing the drawing: undo and redo of every step, the mouse's modes
    // (Draw, the default, Select and Unlink), deleting the selection, snapping,
    // the map check.
    QAction *mnuUndoStep = nullptr;
    QAction *mnuRedo = nullptr;
    QAction *mnuDrawMode = nullptr;
    QAction *mnuSelectMode = nullptr;
    QAction *mnuUnlinkMode = nullptr;
    QAction *mnuDelete = nullptr;
    QAction *mnuSnap = nullptr;
    QAction *mnuCheckMap = nullptr;
    // A base map that knows where it lies on the ground.
    QAction *mnuOpenBaseMap = nullptr;
    // The work as a project file.
    QAction *mnuOpenProject = nullptr;
    QAction *mnuSaveProject = nullptr;
    QAction *mnuSaveProjectAs = nullptr;
    QAction *mnuView = nullptr;
    QAction *mnuNot = nullptr;
    QAction *mnuAnalysis = nullptr;
    QAction *mnuSegments = nullptr;
    QAction *mnuHelp = nullptr;
    QAction *mnuComing = nullptr;
    QAction *mnuAbout = nullptr;
    QAction *mnuProgram = nullptr;

    // The other windows, all children of the main window; the result and
    // auxiliary windows exist only while open (a closed window is destroyed and
    // made afresh when next needed).
    PictureStore *frmBasicMap = nullptr;
    PictureStore *frmPictureStore = nullptr;
    QPointer<ResultWindow> Form3;
    QPointer<ResultWindow> Form4;
    QPointer<ResultWindow> Form5; // segment analysis
    QPointer<FrmSplash> frmSplash;
    QPointer<FrmHelp> frmHelp;
    QPointer<Form2> form2;

    // Makes the controls and menus in window, which gets a central widget.
    void setupUi(QMainWindow *window);

private:
    void createControls(QWidget *client);
    void createMenus(QMainWindow *window);
};

} // namespace vesk
