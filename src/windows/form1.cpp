#include "windows/form1.h"

#include "platform/picture_box.h"
#include "windows/background_run.h"
#include "windows/control_place.h"
#include "windows/drawing_document.h"
#include "windows/form2.h"
#include "windows/frm_help.h"
#include "windows/frm_splash.h"
#include "windows/guidance_panel.h"
#include "windows/picture_store.h"
#include "windows/result_window.h"
#include "windows/vector_map.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>
#include <QUndoStack>

namespace vesk {

namespace {

// The progress bar's place inside the map window, in twips.
constexpr TwipsRect ProgressBarPlace{0, 8640, 8895, 255};
// The Cancel button of a long run, just above the bar's right end, so that the
// bar keeps its full width.
constexpr TwipsRect CancelPlace{7770, 8235, 1125, 360};
constexpr int ProgressThreshold = 30; // items beyond which the bar shows

} // namespace

Form1::Form1(Dialogs &dialogs, Startup startup, QWidget *parent, std::optional<int> splashInterval)
    : QMainWindow(parent)
    , m_dialogs(dialogs)
    , m_splashInterval(splashInterval)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VESK - Analysing Junctions and Axial Lines"));
    m_ui.setupUi(this);
    placeInPicture(m_ui.ProgressBar1, *m_ui.Picture1, ProgressBarPlace);
    placeInPicture(m_ui.Command12, *m_ui.Picture1, CancelPlace);
    m_run = new BackgroundRun(m_ui.Command12, this);
    m_document = new DrawingDocument(m_state, this);
    connectHandlers();
    Form_Load(startup == Startup::Splash);
}

Form1::~Form1()
{
    // The splash is a window of its own; it must not call back into a main
    // window that is gone.
    delete m_ui.frmSplash.data();
    // The undo stack tells its actions of its end; they must still be there.
    delete m_document;
    m_document = nullptr;
}

void Form1::connectHandlers()
{
    connect(m_ui.Picture1, &PictureBox::mouseDown, this, &Form1::Picture1_MouseDown);
    connect(m_ui.Picture1, &PictureBox::mouseMove, this, &Form1::Picture1_MouseMove);
    connect(m_ui.Picture1, &PictureBox::mouseUp, this, &Form1::Picture1_MouseUp);

    const std::pair<QPushButton *, void (Form1::*)()> buttons[] = {
        {m_ui.Command1, &Form1::Command1_Click},   {m_ui.Command2, &Form1::Command2_Click},
        {m_ui.Command3, &Form1::Command3_Click},   {m_ui.Command4, &Form1::Command4_Click},
        {m_ui.Command5, &Form1::Command5_Click},   {m_ui.Command9, &Form1::Command9_Click},
        {m_ui.Command11, &Form1::Command11_Click},
    };
    for (const auto &[button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, handler);

    const std::pair<QAction *, void (Form1::*)()> items[] = {
        {m_ui.mnuOpen, &Form1::mnuOpen_Click},
        {m_ui.mnuOpenLines, &Form1::mnuOpenLines_Click},
        {m_ui.mnuImportLines, &Form1::mnuImportLines_Click},
        {m_ui.mnuMap, &Form1::mnuMap_Click},
        {m_ui.mnuAxial, &Form1::mnuAxial_Click},
        {m_ui.mnuJunctions, &Form1::mnuJunctions_Click},
        {m_ui.mnuData, &Form1::mnuData_Click},
        {m_ui.mnuLinesMeasures, &Form1::mnuLinesMeasures_Click},
        {m_ui.mnuQuit, &Form1::mnuQuit_Click},
        {m_ui.mnuUndo, &Form1::mnuUndo_Click},
        {m_ui.mnuCopy, &Form1::mnuCopy_Click},
        {m_ui.mnuPaste, &Form1::mnuPaste_Click},
        {m_ui.mnuClear, &Form1::mnuClear_Click},
        {m_ui.mnuComing, &Form1::mnuComing_Click},
        {m_ui.mnuProgram, &Form1::mnuProgram_Click},
        {m_ui.mnuUndoStep, &Form1::mnuUndoStep_Click},
        {m_ui.mnuRedo, &Form1::mnuRedo_Click},
        {m_ui.mnuDelete, &Form1::mnuDelete_Click},
        {m_ui.mnuCheckMap, &Form1::mnuCheckMap_Click},
        {m_ui.mnuSegments, &Form1::mnuSegments_Click},
        {m_ui.mnuOpenProject, &Form1::mnuOpenProject_Click},
        {m_ui.mnuOpenBaseMap, &Form1::mnuOpenBaseMap_Click},
        {m_ui.mnuSaveProject, &Form1::mnuSaveProject_Click},
        {m_ui.mnuSaveProjectAs, &Form1::mnuSaveProjectAs_Click},
    };
    for (const auto &[action, handler] : items)
        connect(action, &QAction::triggered, this, handler);
    connect(m_document, &DrawingDocument::linesAppended, this, &Form1::linesAppended);
    connect(m_document, &DrawingDocument::drawingChanged, this, &Form1::drawingChanged);
    QUndoStack *undo = m_document->undoStack();
    connect(undo, &QUndoStack::canUndoChanged, m_ui.mnuUndoStep, &QAction::setEnabled);
    connect(undo, &QUndoStack::canRedoChanged, m_ui.mnuRedo, &QAction::setEnabled);
    connect(undo, &QUndoStack::cleanChanged, this, &Form1::updateCaption);
    connect(undo, &QUndoStack::undoTextChanged, m_ui.mnuUndoStep, [this](const QString &text) {
        m_ui.mnuUndoStep->setText(text.isEmpty() ? QStringLiteral("U&ndo") : QStringLiteral("U&ndo ") + text);
    });
    connect(undo, &QUndoStack::redoTextChanged, m_ui.mnuRedo, [this](const QString &text) {
        m_ui.mnuRedo->setText(text.isEmpty() ? QStringLiteral("&Redo") : QStringLiteral("&Redo ") + text);
    });
    for (QAction *mode : {m_ui.mnuDrawMode, m_ui.mnuSelectMode, m_ui.mnuUnlinkMode}) {
        connect(mode, &QAction::toggled, this, [this] {
            m_editDrag = {};
            m_snapMarker.reset();
            showEditMarks();
        });
    }
    // Snapping is remembered across starts by the program (tests keep no settings).
    if (!QCoreApplication::organizationName().isEmpty())
        m_ui.mnuSnap->setChecked(QSettings().value(QStringLiteral("snapToLines"), false).toBool());
    connect(m_ui.mnuSnap, &QAction::toggled, this, [](bool on) {
        if (!QCoreApplication::organizationName().isEmpty())
            QSettings().setValue(QStringLiteral("snapToLines"), on);
    });
    connect(m_ui.mnuDrawing, &QAction::triggered, this, [this] {
        vector_map::Extras extras;
        extras.metresPerPixel = metresPerMapPixel();
        vector_map::save(this, m_dialogs, m_ui.CommonDialog1, *m_ui.Picture1, extras, QStringLiteral("Axial Map"));
    });
}

LayoutConstants Form1::layoutConstants() const
{
    return {m_state.SideMargin, m_state.ControlIndent, m_state.RowPitch};
}

void Form1::Form_Load(bool showSplash)
{
    // Hidden and maximised until the splash ends.
    hide();
    setWindowState(windowState() | Qt::WindowMaximized);
    if (showSplash) {
        m_ui.frmSplash =
            new FrmSplash([this] { showAfterSplash(); }, nullptr, m_splashInterval.value_or(FrmSplash::TimerInterval));
        m_ui.frmSplash->show();
    }

    // The map window and the progress bar stay hidden until the window shows; the
    // layout's margins.
    m_ui.Picture1->hide();
    m_ui.ProgressBar1->hide();
    m_state.SideMargin = 500;
    m_state.ControlIndent = 200;
    m_state.RowPitch = 850;

    // The restore size, then the map window's place.
    m_column = layoutCommandColumn(m_ui.Picture1->widthTwips(), m_ui.Picture1->heightTwips(), layoutConstants());
    resize(toPixels({0, 0, m_column.restoreWidth, m_column.restoreHeight}).width,
           toPixels({0, 0, m_column.restoreWidth, m_column.restoreHeight}).height);
    m_ui.Picture1->moveTwips(m_column.map.left, m_column.map.top);

    // An empty drawing, the hidden colour map buttons and empty text boxes.
    m_state.Lines.clear();
    m_ui.Command9->hide();
    m_ui.Command11->hide();
    for (QLineEdit *box : {m_ui.Text1, m_ui.Text2})
        box->clear();
    for (QTextEdit *box : {m_ui.Text3, m_ui.Text4, m_ui.Text5, m_ui.Text6, m_ui.Text7})
        box->clear();

    // The command column and the logo.
    place(m_ui.Text1, m_column.Text1);
    place(m_ui.Text2, m_column.Text2);
    place(m_ui.Command1, m_column.Command1);
    place(m_ui.Command2, m_column.Command2);
    place(m_ui.Command8, m_column.Command8);
    place(m_ui.Command3, m_column.Command3);
    place(m_ui.Command4, m_column.Command4);
    place(m_ui.Command5, m_column.Command5);
    place(m_ui.Check1, m_column.Check1);
    place(m_ui.Image1, m_column.Image1);

    // The map's picture keeps what is drawn; the clean copy of the
    // bare map goes into its store.
    m_ui.frmBasicMap = new PictureStore(QStringLiteral("frmBasicMap"), this);
    m_ui.frmBasicMap->put(*m_ui.Picture1);

    // The guidance panel beside the map.
    layoutGuidancePanel();

    // The system clipboard belongs to the user and is left as it is.

    // A thin pen, no junctions found yet, and the preview's scale.
    m_ui.Picture1->setDrawWidth(1);
    m_state.JunctionsFound = 0;
    m_state.PreviewScale = previewScaleFor(m_ui.Picture2->widthTwips(), m_ui.Picture1->widthTwips());
    lineCountChanged();
}

void Form1::showAfterSplash()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    show();
    m_ui.Picture1->show();
}

void Form1::layoutGuidancePanel()
{
    m_ui.guidance->layout(m_ui.Picture1->widthTwips(), m_column.Command5.width, layoutConstants());
}

void Form1::menuMessage(const QString &title, const QString &text)
{
    if (!m_ui.Check1->isChecked())
        m_dialogs.message(this, title, text);
}

QString Form1::countText(int count)
{
    return QStringLiteral(" %1").arg(count);
}

void Form1::lineCountChanged()
{
    m_ui.mnuUndo->setEnabled(m_state.LineCount() > 0);
}

bool Form1::startProgress(int items, QProgressBar *bar)
{
    if (!bar)
        bar = m_ui.ProgressBar1;
    bar->setValue(1);
    if (items <= ProgressThreshold)
        return false;
    bar->show();
    bar->setMaximum(items + 1);
    bar->setMinimum(1);
    bar->setValue(1);
    return true;
}

void Form1::showProgress(std::size_t done, std::size_t total, int items, QProgressBar *bar)
{
    if (!bar)
        bar = m_ui.ProgressBar1;
    // The bar runs from 1 to n, one step per item analysed.
    if (total == 0 || items < 2)
        return;
    const int value = 1 + static_cast<int>((done * static_cast<std::size_t>(items - 1)) / total);
    if (value == bar->value())
        return;
    bar->setValue(value);
    // A short run holds the thread; paint the bar now rather than after it.
    if (bar->isVisible())
        bar->repaint();
}

void Form1::endProgress(QProgressBar *bar)
{
    if (!bar)
        bar = m_ui.ProgressBar1;
    bar->hide();
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program, as File, Quit does; the hidden
    // stores would otherwise keep it running with nothing on screen. Every
    // other window closes with it, in a fixed order, without a question. A
    // long run stops first; its handler then ends with nothing shown.
    if (!keepChangesBefore(QStringLiteral("Quitting"))) {
        event->ignore();
        return;
    }
    m_run->stopAndWait();
    event->accept();
    // A clean end leaves no recovery copy to offer.
    if (!m_recoveryPath.isEmpty())
        QFile::remove(m_recoveryPath);
    const QList<QWidget *> others{m_ui.form2.data(), m_ui.Form3.data(),   m_ui.Form4.data(),    m_ui.Form5.data(),
                                  m_ui.frmBasicMap,  m_ui.frmHelp.data(), m_ui.frmPictureStore, m_ui.frmSplash.data()};
    for (QWidget *window : others) {
        if (window)
            window->close();
    }
    QCoreApplication::quit();
}

} // namespace vesk
