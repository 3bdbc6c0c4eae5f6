#include "windows/form1.h"

#include "platform/count_box.h"
#include "platform/picture_box.h"
#include "platform/shortcut_pass_through.h"
#include "platform/wrapping_button.h"
#include "platform/wrapping_check_box.h"
#include "resources/artwork.h"
#include "windows/background_run.h"
#include "windows/colours.h"
#include "windows/form2.h"
#include "windows/frm_help.h"
#include "windows/frm_splash.h"
#include "windows/picture_store.h"
#include "windows/result_window.h"
#include "windows/vector_map.h"
#include "windows/zoom_commands.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QTextEdit>

namespace vesk {

namespace {

// The progress bar's place inside the map window, in twips.
constexpr TwipsRect ProgressBarPlace{0, 8640, 8895, 255};
// The Cancel button of a long run, at the bar's right end; the bar gives way to it.
constexpr TwipsRect CancelPlace{7770, 8535, 1125, 360};
constexpr TwipsRect ProgressBarBesideCancel{0, 8640, 7710, 255};
constexpr int ProgressThreshold = 30; // items beyond which the bar shows

void place(QWidget *widget, const TwipsRect &twips)
{
    const PixelRect p = toPixels(twips);
    widget->setGeometry(p.x, p.y, p.width, p.height);
}

// A place inside the map window, whose border the twips do not count.
void placeInMap(QWidget *widget, const TwipsRect &twips)
{
    const PixelRect p = toPixels(twips);
    const int border = static_cast<PictureBox *>(widget->parentWidget())->borderPixels();
    widget->setGeometry(p.x + border, p.y + border, p.width, p.height);
}

void place(PictureBox *box, const TwipsRect &twips)
{
    box->moveTwips(twips.left, twips.top);
    box->setWidthTwips(twips.width);
    box->setHeightTwips(twips.height);
}

QLineEdit *countBox(QWidget *parent, const char *name, const QString &tooltip)
{
    auto *box = new CountBox(QFont(QStringLiteral("MS Sans Serif"), 24), parent);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(Qt::AlignCenter);
    box->setToolTip(tooltip);
    return box;
}

QTextEdit *panelBox(QWidget *parent, const char *name, bool tabStop)
{
    auto *box = new QTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setAcceptRichText(false);
    // The panel boxes are small for their texts: no room is wasted on margins.
    box->document()->setDocumentMargin(1);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QTextOption centred = box->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    box->document()->setDefaultTextOption(centred);
    if (!tabStop)
        box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

// White bold Arial on the panel's blue: the panel's title and its advice heading.
void makeBlueHeading(QWidget *widget, QPalette::ColorRole background, QPalette::ColorRole text, int pointSize)
{
    QPalette blue = widget->palette();
    blue.setColor(background, colours::Blue);
    blue.setColor(text, Qt::white);
    widget->setPalette(blue);
    QFont bold(QStringLiteral("Arial"), pointSize);
    bold.setBold(true);
    widget->setFont(bold);
}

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
    QImage map(artwork::BaseMap);
    if (map.isNull()) {
        map = QImage(593, 593, QImage::Format_RGB32);
        map.fill(Qt::white);
    }
    return map;
}

} // namespace

Form1::Form1(Dialogs &dialogs, Startup startup, QWidget *parent)
    : QMainWindow(parent)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VESK - Analysing Junctions and Axial Lines"));
    createControls();
    createMenus();
    Form_Load(startup == Startup::Splash);
}

Form1::~Form1()
{
    // The splash is a window of its own; it must not call back into a main
    // window that is gone.
    delete frmSplash.data();
}

void Form1::createControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    QPalette clientPalette = client->palette();
    clientPalette.setColor(QPalette::Window, colours::ThreeDLight);
    client->setPalette(clientPalette);
    setCentralWidget(client);

    Picture1 = new PictureBox(client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPicture(builtInBaseMap());
    connect(Picture1, &PictureBox::mouseDown, this, &Form1::Picture1_MouseDown);
    connect(Picture1, &PictureBox::mouseMove, this, &Form1::Picture1_MouseMove);
    connect(Picture1, &PictureBox::mouseUp, this, &Form1::Picture1_MouseUp);

    ProgressBar1 = new QProgressBar(Picture1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    placeInMap(ProgressBar1, ProgressBarPlace);
    Command12 = new QPushButton(QStringLiteral("Cancel"), Picture1);
    Command12->setObjectName(QStringLiteral("Command12"));
    Command12->setToolTip(QStringLiteral("Stops the Analysis (Escape)"));
    placeInMap(Command12, CancelPlace);
    m_run = new BackgroundRun(Command12, this);

    Text1 = countBox(client, "Text1", QStringLiteral("Number of Axial Lines"));
    Text2 = countBox(client, "Text2", QStringLiteral("Number of Street Intersections"));

    Command1 = commandButton(client, "Command1", QStringLiteral("Check Axial  Lines"),
                             QStringLiteral("Changes the Position of an Axial Line"));
    Command2 = commandButton(client, "Command2", QStringLiteral("Street Intersections"),
                             QStringLiteral("Computes Locations of Junctions"));
    Command8 = commandButton(client, "Command8", QStringLiteral("Snap Intersections?"), QString());
    Command8->setEnabled(false);
    Command3 = commandButton(client, "Command3", QStringLiteral("Axial Line  Analysis"),
                             QStringLiteral("Computes Accessibilities of Lines"));
    Command4 = commandButton(client, "Command4", QStringLiteral("Intersection Analysis"),
                             QStringLiteral("Computes Acessibilities of Junctions"));
    {
        WrappingButton *clearButton = commandButton(client, "Command5", QStringLiteral("Clear and Reload"),
                                                    QStringLiteral("Restarts the Project Afresh"));
        QPalette grey = clearButton->palette();
        grey.setColor(QPalette::Button, colours::LightGrey);
        clearButton->setPalette(grey);
        // Flat, so it reads as the one button of another kind in the column.
        clearButton->setFaceColor(colours::LightGrey);
        Command5 = clearButton;
    }
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &Form1::Command5_Click);

    // The colour map commands as hidden buttons, never on screen; the result
    // windows ask for the colour maps by signal.
    Command9 = new QPushButton(client);
    Command9->setObjectName(QStringLiteral("Command9"));
    Command11 = new QPushButton(client);
    Command11->setObjectName(QStringLiteral("Command11"));
    connect(Command9, &QPushButton::clicked, this, &Form1::Command9_Click);
    connect(Command11, &QPushButton::clicked, this, &Form1::Command11_Click);

    Check1 = new WrappingCheckBox(QStringLiteral("Switch off Menu Messages?"), client);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setAutoFillBackground(true);
    {
        QPalette grey = Check1->palette();
        grey.setColor(QPalette::Window, colours::LightGrey);
        grey.setColor(QPalette::Button, colours::LightGrey);
        Check1->setPalette(grey);
    }

    Image1 = new QLabel(client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(artwork::Logo));

    Label1 = new QLabel(client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAutoFillBackground(true);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    makeBlueHeading(Label1, QPalette::Window, QPalette::WindowText, 9);

    Text3 = panelBox(client, "Text3", true);
    Text4 = panelBox(client, "Text4", false);
    makeBlueHeading(Text4, QPalette::Base, QPalette::Text, 12);
    Text5 = panelBox(client, "Text5", false);
    Text6 = panelBox(client, "Text6", false);
    Text7 = panelBox(client, "Text7", false);

    Picture2 = new PictureBox(client);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setBackColor(Qt::black);

    Label2 = new QLabel(client);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void Form1::createMenus()
{
    const auto item = [this](QMenu *menu, QAction *&action, const char *name, const QString &caption,
                             void (Form1::*handler)()) {
        action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
    };
    const auto submenu = [](QMenu *menu, QAction *&action, const char *name) {
        action = menu->menuAction();
        action->setObjectName(QLatin1String(name));
        menu->setObjectName(QLatin1String(name));
    };

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    submenu(file, mnuFile, "mnuFile");
    item(file, mnuOpen, "mnuOpen", QStringLiteral("&Open"), &Form1::mnuOpen_Click);
    item(file, mnuOpenLines, "mnuOpenLines", QStringLiteral("Open Axial &Lines..."), &Form1::mnuOpenLines_Click);
    item(file, mnuImportLines, "mnuImportLines", QStringLiteral("&Import Lines..."), &Form1::mnuImportLines_Click);
    QMenu *save = file->addMenu(QStringLiteral("&Save"));
    submenu(save, mnuSave, "mnuSave");
    item(save, mnuMap, "mnuMap", QStringLiteral("&MapWindow"), &Form1::mnuMap_Click);
    item(save, mnuAxial, "mnuAxial", QStringLiteral("&AxialLines"), &Form1::mnuAxial_Click);
    item(save, mnuJunctions, "mnuJunctions", QStringLiteral("&Junction-Nodes"), &Form1::mnuJunctions_Click);
    item(save, mnuData, "mnuData", QStringLiteral("&Data-Matrix"), &Form1::mnuData_Click);
    item(save, mnuLinesMeasures, "mnuLinesMeasures", QStringLiteral("&Lines with Measures..."),
         &Form1::mnuLinesMeasures_Click);
    save->addAction(QStringLiteral("Map as S&VG/PDF..."), this, [this] {
        vector_map::save(this, m_dialogs, CommonDialog1, *Picture1, QStringLiteral("Axial Map"));
    })->setObjectName(QStringLiteral("mnuDrawing"));
    item(file, mnuQuit, "mnuQuit", QStringLiteral("&Quit"), &Form1::mnuQuit_Click);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    submenu(edit, mnuEdit, "mnuEdit");
    item(edit, mnuUndo, "mnuUndo", QStringLiteral("&Undo Last Line"), &Form1::mnuUndo_Click);
    mnuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // The focus starts, and stays while drawing, in a count box, whose own
    // undo would take Ctrl+Z; the window's undo comes first in every box.
    auto *undoKey = new ShortcutPassThrough({mnuUndo->shortcut()}, this);
    for (QWidget *box : std::initializer_list<QWidget *>{Text1, Text2, Text3, Text4, Text5, Text6, Text7})
        undoKey->installOn(box);
    mnuUndo->setEnabled(false);
    item(edit, mnuCopy, "mnuCopy", QStringLiteral("&Copy"), &Form1::mnuCopy_Click);
    item(edit, mnuPaste, "mnuPaste", QStringLiteral("&Paste"), &Form1::mnuPaste_Click);
    item(edit, mnuClear, "mnuClear", QStringLiteral("&Clear"), &Form1::mnuClear_Click);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    submenu(view, mnuView, "mnuView");
    mnuNot = view->addAction(QStringLiteral("&Not_Available_Yet"));
    mnuNot->setObjectName(QStringLiteral("mnuNot"));
    mnuNot->setEnabled(false);
    addZoomCommands(view, Picture1);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    submenu(help, mnuHelp, "mnuHelp");
    item(help, mnuComing, "mnuComing", QStringLiteral("&Coming ..."), &Form1::mnuComing_Click);

    QMenu *about = menuBar()->addMenu(QStringLiteral("&About"));
    submenu(about, mnuAbout, "mnuAbout");
    item(about, mnuProgram, "mnuProgram", QStringLiteral("&This Program"), &Form1::mnuProgram_Click);
}

LayoutConstants Form1::layoutConstants() const
{
    return {m_state.SideMargin, m_state.ControlIndent, m_state.RowPitch};
}

void Form1::Form_Load(bool showSplash)
{
    // 1-2: hidden and maximised until the splash ends.
    hide();
    setWindowState(windowState() | Qt::WindowMaximized);
    if (showSplash) {
        frmSplash = new FrmSplash([this] { showAfterSplash(); });
        frmSplash->show();
    }

    // 3-4
    Picture1->hide();
    ProgressBar1->hide();
    m_state.SideMargin = 500;
    m_state.ControlIndent = 200;
    m_state.RowPitch = 850;

    // 5-6: the restore size, then the map window's place.
    m_column = layoutCommandColumn(Picture1->widthTwips(), Picture1->heightTwips(), layoutConstants());
    resize(toPixels({0, 0, m_column.restoreWidth, m_column.restoreHeight}).width,
           toPixels({0, 0, m_column.restoreWidth, m_column.restoreHeight}).height);
    Picture1->moveTwips(m_column.map.left, m_column.map.top);

    // 7-9
    m_state.Lines.clear();
    Command9->hide();
    Command11->hide();
    for (QLineEdit *box : {Text1, Text2})
        box->clear();
    for (QTextEdit *box : {Text3, Text4, Text5, Text6, Text7})
        box->clear();

    // 10-13: the command column and the logo.
    place(Text1, m_column.Text1);
    place(Text2, m_column.Text2);
    place(Command1, m_column.Command1);
    place(Command2, m_column.Command2);
    place(Command8, m_column.Command8);
    place(Command3, m_column.Command3);
    place(Command4, m_column.Command4);
    place(Command5, m_column.Command5);
    place(Check1, m_column.Check1);
    place(Image1, m_column.Image1);

    // 14-15: the map's picture keeps what is drawn; the clean copy of the
    // bare map goes into its store.
    frmBasicMap = new PictureStore(QStringLiteral("frmBasicMap"), this);
    frmBasicMap->put(*Picture1);

    // 16-24
    layoutGuidancePanel();

    // 25: the system clipboard belongs to the user and is left as it is.

    // 26-28
    Picture1->setDrawWidth(1);
    m_state.JunctionsFound = 0;
    m_state.PreviewScale = previewScaleFor(Picture2->widthTwips(), Picture1->widthTwips());
    lineCountChanged();
}

void Form1::showAfterSplash()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    show();
    Picture1->show();
}

void Form1::layoutGuidancePanel()
{
    const PanelLayout panel = vesk::layoutGuidancePanel(Picture1->widthTwips(), m_column.Command5.width,
                                                        layoutConstants());
    place(Label1, panel.Label1);
    Label1->setText(QStringLiteral(" The Text Box Below Tells You What Analytical Operations You Are Using"));

    place(Text3, panel.Text3);
    setGuidance(Text3, 12, QStringLiteral("To Begin, Start Drawing the Axial Map in the Map Window, Using the Mouse"));

    setGuidance(Text4, 12, QStringLiteral("IMPORTANT ADVICE TO USERS"));
    place(Text4, panel.Text4);

    place(Text5, panel.Text5);
    place(Text6, panel.Text6);
    place(Text7, panel.Text7);
    place(Picture2, panel.Picture2);

    place(Label2, panel.Label2);
    Label2->setText(QStringLiteral("Window Shows a Scaled Down Axial Map"));

    setGuidance(Text5, 10,
                QStringLiteral("This is a generalized space syntax program. It computes both the accessibilities "
                               "of axial lines and their intersections at junctions."));
    setGuidance(Text6, 10, QStringLiteral("In short, the accessibilities of the primal and its dual "));
    setGuidance(Text7, 10,
                QStringLiteral(" This program lets you do space syntax  the traditional way using axial lines - "
                               "the primal problem -  as well as the new way based on junctions or nodes - or "
                               "the dual problem"));
}

void Form1::menuMessage(const QString &title, const QString &text)
{
    if (!Check1->isChecked())
        m_dialogs.message(this, title, text);
}

void Form1::setGuidance(QTextEdit *box, int pointSize, const QString &text)
{
    QFont font = box->font();
    font.setPointSize(pointSize);
    box->setFont(font);
    box->setPlainText(text);
}

QString Form1::countText(int count)
{
    return QStringLiteral(" %1").arg(count);
}

void Form1::lineCountChanged()
{
    mnuUndo->setEnabled(m_state.LineCount() > 0);
}

bool Form1::startProgress(int items)
{
    ProgressBar1->setValue(1);
    if (items <= ProgressThreshold)
        return false;
    placeInMap(ProgressBar1, ProgressBarBesideCancel);
    ProgressBar1->show();
    ProgressBar1->setMaximum(items + 1);
    ProgressBar1->setMinimum(1);
    ProgressBar1->setValue(1);
    return true;
}

void Form1::showProgress(std::size_t done, std::size_t total, int items)
{
    // One step per depth level in the original count: from 1 up to n.
    if (total == 0 || items < 2)
        return;
    const int value = 1 + static_cast<int>((done * static_cast<std::size_t>(items - 1)) / total);
    if (value == ProgressBar1->value())
        return;
    ProgressBar1->setValue(value);
    // A short run holds the thread; paint the bar now rather than after it.
    if (ProgressBar1->isVisible())
        ProgressBar1->repaint();
}

void Form1::endProgress()
{
    ProgressBar1->hide();
    placeInMap(ProgressBar1, ProgressBarPlace);
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program, as File, Quit does; the hidden
    // stores would otherwise keep it running with nothing on screen. Every
    // other window closes with it, in a fixed order, without a question. A
    // long run stops first; its handler then ends with nothing shown.
    m_run->stopAndWait();
    event->accept();
    const QList<QWidget *> others{form2.data(), Form3.data(), Form4.data(), frmBasicMap,
                                  frmHelp.data(), frmPictureStore, frmSplash.data()};
    for (QWidget *window : others) {
        if (window)
            window->close();
    }
    QCoreApplication::quit();
}

} // namespace vesk
