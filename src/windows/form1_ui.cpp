/*
 * Builds the main window's controls and menu bar and keeps pointers to them in the struct, leaving
 * their placing to the window. A central widget is made first, then filled with the controls, and
 * the menus come last. That order is needed because the menu code hands the map picture to the
 * zoom commands and puts the shortcut pass-through on the text boxes, so these must already exist.
 * Each control gets an object name equal to its field's name. Qt parents own the widgets, so the
 * struct deletes none of them.
 */
#include "windows/form1_ui.h"

#include "platform/count_box.h"
#include "platform/picture_box.h"
#include "platform/shortcut_pass_through.h"
#include "platform/wrapping_button.h"
#include "platform/wrapping_check_box.h"
#include "resources/artwork.h"
#include "windows/colours.h"
#include "windows/guidance_panel.h"
#include "windows/zoom_commands.h"

#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QTextEdit>

namespace vesk {

namespace {

// Makes a large, centred box and returns it as a plain QLineEdit, the type of the fields that hold
// it. The object name lets QObject::findChild reach it.
QLineEdit *countBox(QWidget *parent, const char *name, const QString &tooltip)
{
    auto *box = new CountBox(QFont(QStringLiteral("MS Sans Serif"), 24), parent);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(Qt::AlignCenter);
    box->setToolTip(tooltip);
    return box;
}

// Returns the WrappingButton itself, not a QPushButton, because one caller goes on to set its face
// colour. An empty tooltip shows none.
WrappingButton *commandButton(QWidget *parent, const char *name, const QString &caption, const QString &tooltip)
{
    auto *button = new WrappingButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tooltip);
    return button;
}

// The built-in street map; a program built without its artwork still starts,
// on a plain map of the same size.
QImage builtInBaseMap()
{
    // A picture that cannot be loaded gives a null image rather than an error, so the test below
    // is the only sign of it.
    QImage map(artwork::BaseMap);
    if (map.isNull()) {
        // A new QImage of a given size holds uninitialised pixels, so the fill is needed before it
        // is shown.
        map = QImage(593, 593, QImage::Format_RGB32);
        map.fill(Qt::white);
    }
    return map;
}

} // namespace

void Form1Ui::setupUi(QMainWindow *window)
{
    auto *client = new QWidget(window);
    client->setObjectName(QStringLiteral("client"));
    // A plain child widget does not paint its own background unless told to; without this the
    // palette colour set below would not show.
    client->setAutoFillBackground(true);
    // palette() gives read access only, so the colour is changed in a copy and set back. The same
    // pattern recurs for the grey controls.
    QPalette clientPalette = client->palette();
    clientPalette.setColor(QPalette::Window, colours::ThreeDLight);
    client->setPalette(clientPalette);
    window->setCentralWidget(client);
    createControls(client);
    createMenus(window);
}

void Form1Ui::createControls(QWidget *client)
{
    Picture1 = new PictureBox(client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPicture(builtInBaseMap());

    // A child of the map picture, not of the client area, so it lies over the map and its position
    // counts from the map's corner. The Cancel button is placed the same way.
    ProgressBar1 = new QProgressBar(Picture1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    Command12 = new QPushButton(QStringLiteral("Cancel"), Picture1);
    Command12->setObjectName(QStringLiteral("Command12"));
    Command12->setToolTip(QStringLiteral("Stops the Analysis (Escape)"));
    // Hidden explicitly, because a child is otherwise shown together with its parent.
    Command12->hide();

    // Qt's default tab order follows the order of creation, so moving these calls also changes how
    // the Tab key walks through the controls.
    Text1 = countBox(client, "Text1", QStringLiteral("Number of Axial Lines"));
    Text2 = countBox(client, "Text2", QStringLiteral("Number of Street Intersections"));

    Command1 = commandButton(client, "Command1", QStringLiteral("Check Axial  Lines"),
                             QStringLiteral("Changes the Position of an Axial Line"));
    Command2 = commandButton(client, "Command2", QStringLiteral("Street Intersections"),
                             QStringLiteral("Computes Locations of Junctions"));
    Command8 = commandButton(client, "Command8", QStringLiteral("Snap Intersections?"), QString());
    // Starts disabled, so the window has to enable it when there is something to snap.
    Command8->setEnabled(false);
    Command3 = commandButton(client, "Command3", QStringLiteral("Axial Line  Analysis"),
                             QStringLiteral("Computes Accessibilities of Lines"));
    Command4 = commandButton(client, "Command4", QStringLiteral("Intersection Analysis"),
                             QStringLiteral("Computes Acessibilities of Junctions"));
    {
        // Held in a local of the derived type because Command5 is declared as a QPushButton, which
        // has no setFaceColor.
        WrappingButton *clearButton = commandButton(client, "Command5", QStringLiteral("Clear and Reload"),
                                                    QStringLiteral("Restarts the Project Afresh"));
        QPalette grey = clearButton->palette();
        grey.setColor(QPalette::Button, colours::LightGrey);
        clearButton->setPalette(grey);
        // Flat, so it reads as the one button of another kind in the column.
        clearButton->setFaceColor(colours::LightGrey);
        Command5 = clearButton;
    }

    // The colour map commands as hidden buttons, never on screen; the result
    // windows ask for the colour maps by signal.
    Command9 = new QPushButton(client);
    Command9->setObjectName(QStringLiteral("Command9"));
    Command11 = new QPushButton(client);
    Command11->setObjectName(QStringLiteral("Command11"));

    Check1 = new WrappingCheckBox(QStringLiteral("Switch off Menu Messages?"), client);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setAutoFillBackground(true);
    {
        // Window is the role that the automatic background fill uses; Button covers whatever the
        // style draws in that role, so the whole control is one grey.
        QPalette grey = Check1->palette();
        grey.setColor(QPalette::Window, colours::LightGrey);
        grey.setColor(QPalette::Button, colours::LightGrey);
        Check1->setPalette(grey);
    }

    Image1 = new QLabel(client);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Stretches the logo to whatever size the label is given, without keeping its proportions.
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(artwork::Logo));

    // The panel makes and owns these controls; the fields below are second pointers to the same
    // objects, so they can be set only once the panel exists.
    guidance = new GuidancePanel(client);
    Label1 = guidance->Label1;
    Text3 = guidance->Text3;
    Text4 = guidance->Text4;
    Text5 = guidance->Text5;
    Text6 = guidance->Text6;
    Text7 = guidance->Text7;
    Picture2 = guidance->Picture2;
    Label2 = guidance->Label2;
}

// Fills the menus in the order they appear on the bar. Shortcuts and starting states are set here
// too, and the shortcut list for the text boxes is gathered after them.
void Form1Ui::createMenus(QMainWindow *window)
{
    // Takes the field by reference to the pointer, so the new action is stored straight in the
    // struct.
    const auto item = [](QMenu *menu, QAction *&action, const char *name, const QString &caption) {
        action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
    };
    // Stores the action that the menu already has, so disabling or hiding it acts on the whole
    // menu. Menu and action share one object name, so a search by name must also give the type.
    const auto submenu = [](QMenu *menu, QAction *&action, const char *name) {
        action = menu->menuAction();
        action->setObjectName(QLatin1String(name));
        menu->setObjectName(QLatin1String(name));
    };
    QMenuBar *bar = window->menuBar();

    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    submenu(file, mnuFile, "mnuFile");
    item(file, mnuOpen, "mnuOpen", QStringLiteral("&Open"));
    item(file, mnuOpenLines, "mnuOpenLines", QStringLiteral("Open Axial &Lines..."));
    item(file, mnuImportLines, "mnuImportLines", QStringLiteral("&Import Lines..."));
    item(file, mnuOpenBaseMap, "mnuOpenBaseMap", QStringLiteral("Open &Base Map..."));
    item(file, mnuOpenProject, "mnuOpenProject", QStringLiteral("Open &Project..."));
    // The underlined letter is J because P already belongs to Open Project in this menu.
    item(file, mnuSaveProject, "mnuSaveProject", QStringLiteral("Save Pro&ject"));
    mnuSaveProject->setShortcut(QKeySequence::Save);
    item(file, mnuSaveProjectAs, "mnuSaveProjectAs", QStringLiteral("Save Project &As..."));
    QMenu *save = file->addMenu(QStringLiteral("&Save"));
    submenu(save, mnuSave, "mnuSave");
    item(save, mnuMap, "mnuMap", QStringLiteral("&MapWindow"));
    item(save, mnuAxial, "mnuAxial", QStringLiteral("&AxialLines"));
    item(save, mnuJunctions, "mnuJunctions", QStringLiteral("&Junction-Nodes"));
    item(save, mnuData, "mnuData", QStringLiteral("&Data-Matrix"));
    item(save, mnuLinesMeasures, "mnuLinesMeasures", QStringLiteral("&Lines with Measures..."));
    item(save, mnuDrawing, "mnuDrawing", QStringLiteral("Map as S&VG/PDF..."));
    item(file, mnuQuit, "mnuQuit", QStringLiteral("&Quit"));

    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    submenu(edit, mnuEdit, "mnuEdit");
    item(edit, mnuUndo, "mnuUndo", QStringLiteral("&Undo Last Line"));
    mnuUndo->setEnabled(false);
    item(edit, mnuCopy, "mnuCopy", QStringLiteral("&Copy"));
    item(edit, mnuPaste, "mnuPaste", QStringLiteral("&Paste"));
    item(edit, mnuClear, "mnuClear", QStringLiteral("&Clear"));

    edit->addSeparator();
    // A command separate from Undo Last Line above, with its own action and enabled state.
    item(edit, mnuUndoStep, "mnuUndoStep", QStringLiteral("U&ndo"));
    mnuUndoStep->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuUndoStep->setEnabled(false);
    item(edit, mnuRedo, "mnuRedo", QStringLiteral("&Redo"));
    // The first of the two is the one shown in the menu; both work.
    mnuRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    mnuRedo->setEnabled(false);
    edit->addSeparator();
    // An action group is exclusive by default, so choosing one mode unticks the others. It starts
    // with none ticked, which is why Draw is ticked after the loop.
    auto *modes = new QActionGroup(window);
    item(edit, mnuDrawMode, "mnuDrawMode", QStringLiteral("&Draw Lines"));
    // The modes use bare letters without Ctrl, which a focused text box would otherwise take as
    // typing.
    mnuDrawMode->setShortcut(QKeySequence(Qt::Key_D));
    item(edit, mnuSelectMode, "mnuSelectMode", QStringLiteral("&Select Lines"));
    mnuSelectMode->setShortcut(QKeySequence(Qt::Key_S));
    item(edit, mnuUnlinkMode, "mnuUnlinkMode", QStringLiteral("Mar&k Unlinks"));
    mnuUnlinkMode->setShortcut(QKeySequence(Qt::Key_U));
    for (QAction *mode : {mnuDrawMode, mnuSelectMode, mnuUnlinkMode}) {
        mode->setCheckable(true);
        modes->addAction(mode);
    }
    mnuDrawMode->setChecked(true);
    item(edit, mnuDelete, "mnuDelete", QStringLiteral("Dele&te Selected Lines"));
    mnuDelete->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    // Starts disabled, as nothing is selected yet.
    mnuDelete->setEnabled(false);
    item(edit, mnuSnap, "mnuSnap", QStringLiteral("Snap to &Lines"));
    // Checkable but outside the mode group, so snapping can be on in whichever mode is active.
    mnuSnap->setCheckable(true);
    item(edit, mnuCheckMap, "mnuCheckMap", QStringLiteral("Check &Map..."));

    // The focus starts, and stays while drawing, in a count box, whose own
    // editing keys would take Ctrl+Z, Delete or a letter; the window's
    // commands come first in every box.
    QList<QKeySequence> keys{mnuUndoStep->shortcut()};
    // Takes shortcuts() and not shortcut(), since redo and delete have two each: with the single
    // form Ctrl+Y and Backspace would be left out. The keys are copied now, so a shortcut given to
    // an action later is not in the list.
    for (QAction *action : {mnuRedo, mnuDrawMode, mnuSelectMode, mnuUnlinkMode, mnuDelete, mnuSaveProject})
        keys += action->shortcuts();
    auto *editKeys = new ShortcutPassThrough(keys, window);
    // One object serves both count boxes and the five guidance texts.
    for (QWidget *box : std::initializer_list<QWidget *>{Text1, Text2, Text3, Text4, Text5, Text6, Text7})
        editKeys->installOn(box);

    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    submenu(view, mnuView, "mnuView");
    item(view, mnuNot, "mnuNot", QStringLiteral("&Not_Available_Yet"));
    mnuNot->setEnabled(false);
    addZoomCommands(view, Picture1);

    QMenu *analysis = bar->addMenu(QStringLiteral("&Analysis"));
    submenu(analysis, mnuAnalysis, "mnuAnalysis");
    item(analysis, mnuSegments, "mnuSegments", QStringLiteral("&Segment Analysis..."));

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    submenu(help, mnuHelp, "mnuHelp");
    item(help, mnuComing, "mnuComing", QStringLiteral("&Coming ..."));

    QMenu *about = bar->addMenu(QStringLiteral("&About"));
    submenu(about, mnuAbout, "mnuAbout");
    item(about, mnuProgram, "mnuProgram", QStringLiteral("&This Program"));
}

} // namespace vesk
