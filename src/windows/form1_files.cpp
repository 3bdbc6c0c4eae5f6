// The menu commands on files, pictures and the auxiliary windows.

#include "windows/form1.h"

#include "export/file_writer.h"
#include "export/records.h"
#include "geometry/line_check.h"
#include "io/line_reader.h"
#include "platform/file_messages.h"
#include "platform/picture_box.h"
#include "platform/picture_files.h"
#include "windows/colours.h"
#include "windows/drawing_document.h"
#include "windows/form2.h"
#include "windows/frm_help.h"
#include "windows/guidance_panel.h"
#include "windows/picture_commands.h"
#include "windows/picture_store.h"
#include "windows/text_file_name.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

namespace vesk {

namespace {

const QString TextFilter = QStringLiteral("Text (*.txt)|*.txt");

} // namespace

// The common path of the text exports: explain, ask for a target, then open, write and commit. The
// caller's write gets the opened file and reports its own failure through the Result. True comes
// back only after the commit; a cancelled dialog gives false silently, a failure gives false after
// its message.
bool Form1::saveTextExport(const QString &title, const QString &text,
                           const std::function<Result<>(ReplacingFile &)> &write)
{
    menuMessage(title, text);
    m_ui.CommonDialog1.filter = TextFilter;
    const std::optional<QString> chosen = m_dialogs.chooseSaveTarget(this, m_ui.CommonDialog1, textFileName);
    if (!chosen)
        return false;
    const QString target = *chosen;
    // Remembered before writing, so the next save dialog starts from this name even if the writing
    // fails.
    m_ui.CommonDialog1.fileName = target;

    ReplacingFile file;
    Result<> written = file.open(QFile::encodeName(target).toStdString());
    if (written)
        written = write(file);
    // Reached with the first failure still in written, so a file that was not opened or not fully
    // written is never committed, and one message below serves all three steps.
    if (written)
        written = file.commit();
    if (!written) {
        m_dialogs.fileError(
            this, title, notWrittenMessage(SavedThing::File, target, QString::fromLocal8Bit(written.error().c_str())));
        return false;
    }
    return true;
}

// The records are made in memory and appended in one piece. The result of saveTextExport can be
// ignored, since it has already told the user of a failure.
void Form1::mnuAxial_Click()
{
    saveTextExport(QStringLiteral("Saving the Axial Lines"),
                   QStringLiteral("This let's you save the axial map to a  text file as 'k' lines with start and "
                                  "end x-y coordinates"),
                   [this](ReplacingFile &file) { return file.append(axialLineRecords(m_state.Lines)); });
}

// Writes the junctions as they stand in the state; no search for them is started here.
void Form1::mnuJunctions_Click()
{
    saveTextExport(QStringLiteral("Saving the Junctions-Nodes"),
                   QStringLiteral("This let's you save the junctions to a  text file as 'n' nodes with their x-y "
                                  "coordinates"),
                   [this](ReplacingFile &file) { return file.append(junctionRecords(m_state.Junctions)); });
}

// The matrix grows with lines times junctions, 1000 lines and 5000 junctions making 5 million
// entries, so it goes to the file piece by piece rather than as one string.
void Form1::mnuData_Click()
{
    saveTextExport(QStringLiteral("Saving the Data Matrix"),
                   QStringLiteral("This let's you save the axial-line to junction binary matrix as a  row-column "
                                  "text file"),
                   [this](ReplacingFile &file) {
                       Result<> written;
                       writeIncidenceRecords(m_state.LineCount(), m_state.Junctions, [&](std::string_view piece) {
                           written = file.append(piece);
                           // False asks the writer to stop after a failed piece, so that the error
                           // is not covered by the result of a later one.
                           return written.ok();
                       });
                       return written;
                   });
}

// Shows advice on map sizes while the dialog is open, then reads the chosen picture and makes it
// the base map. The present map stays untouched until the picture has been read.
void Form1::mnuOpen_Click()
{
    const QString title = QStringLiteral("Opening the Map Window");
    menuMessage(title, QStringLiteral("This let's you open a map in the window from a jpeg/bitmap or gif file"));
    setGuidance(m_ui.Text5, 10,
                QStringLiteral("As the map window does not scroll, the map size you can load, depends on the size "
                               "of screen you have. The map is measured in pixels"));
    setGuidance(m_ui.Text6, 10, QStringLiteral("This program has been written for a screen of size 1028 x 768."));
    setGuidance(m_ui.Text7, 10,
                QStringLiteral(" You will need to scale your map accordingly and the larger the monitor the bigger "
                               "the map you will be able to display until a later version of the program enables "
                               "scrolling."));
    // Both early exits need this to remove the advice; on success showBaseMap does it.
    const auto failureExit = [this] { m_ui.guidance->clearAdvice(); };

    m_ui.CommonDialog1.filter = picture_commands::pictureFilter();
    const std::optional<QString> chosen = m_dialogs.showOpen(this, m_ui.CommonDialog1);
    if (!chosen) {
        failureExit();
        return;
    }
    const PictureRead read = readPictureFile(*chosen);
    if (!read.ok()) {
        m_dialogs.fileError(this, title, read.error());
        failureExit();
        return;
    }
    // Set after the read has succeeded, so a file that fails does not replace the record of the
    // map still shown.
    m_baseMap = {*chosen, false, false};
    showBaseMap(*read);
}

// Puts a new map in the window, fits the panel and the preview's scale to it, and renews the clean
// copy. The order counts, as the later steps read Picture1 with the new picture in it.
void Form1::showBaseMap(const QImage &picture)
{
    m_ui.Picture1->setPicture(picture);
    m_ui.guidance->clearAdvice();

    // The controls are hidden while the panel is laid out and shown again once the scale is set.
    m_ui.guidance->setControlsVisible(false);
    layoutGuidancePanel();
    // Lines drawn on the map are multiplied by this for the preview: at a scale of 0.25, x 4000 on
    // the map becomes 1000. It is worked out from both widths, so it follows the picture and the
    // layout.
    m_state.PreviewScale = previewScaleFor(m_ui.Picture2->widthTwips(), m_ui.Picture1->widthTwips());
    m_ui.guidance->setControlsVisible(true);

    // The clean copy is now the new map.
    m_ui.frmBasicMap->clear();
    // drawingChanged takes this copy back before it redraws the lines, so it must be made while
    // the picture holds no lines.
    m_ui.frmBasicMap->put(*m_ui.Picture1);
    m_ui.guidance->clearAdvice();
}

void Form1::mnuMap_Click()
{
    picture_commands::save(this, m_dialogs, m_ui.CommonDialog1, *m_ui.Picture1, picture_commands::Window::Main,
                           !m_ui.Check1->isChecked());
}

void Form1::mnuCopy_Click()
{
    picture_commands::copy(this, m_dialogs, *m_ui.Picture1, pictureStore(), !m_ui.Check1->isChecked());
}

// Reads from the same pictureStore() that mnuCopy_Click hands to copy.
void Form1::mnuPaste_Click()
{
    picture_commands::paste(this, m_dialogs, *m_ui.Picture1, pictureStore(), !m_ui.Check1->isChecked());
}

void Form1::mnuClear_Click()
{
    picture_commands::clear(this, m_dialogs, *m_ui.Picture1, !m_ui.Check1->isChecked());
}

// The window is made at first use with this form as its parent, and shown again later as long as
// the pointer is set.
void Form1::mnuComing_Click()
{
    if (!m_ui.frmHelp)
        m_ui.frmHelp = new FrmHelp(this);
    m_ui.frmHelp->show();
}

void Form1::mnuProgram_Click()
{
    if (!m_ui.form2)
        m_ui.form2 = new Form2(this);
    m_ui.form2->show();
}

void Form1::mnuQuit_Click()
{
    // Goes through the form's close event, which can still refuse, instead of ending the program
    // directly.
    close();
}

// Replaces the drawing with lines from a text file. The file is read before the user is asked
// anything, and the drawing changes only after both questions are passed, so a bad file or a
// refusal leaves it as it was.
void Form1::mnuOpenLines_Click()
{
    const QString title = QStringLiteral("Opening Axial Lines");
    menuMessage(title, QStringLiteral("This lets you open axial lines saved earlier as a text file and draw them "
                                      "on the current map."));
    m_ui.CommonDialog1.filter = QStringLiteral("Text (*.txt)|*.txt|Comma separated (*.csv)|*.csv");
    // The file opened here is the user's drawing: the save dialogs must not
    // propose it, or Enter on the next export would replace it.
    const QString proposed = m_ui.CommonDialog1.fileName;
    const std::optional<QString> chosen = m_dialogs.showOpen(this, m_ui.CommonDialog1);
    // Put back before the test for a cancelled dialog, so the name is restored on either way out.
    m_ui.CommonDialog1.fileName = proposed;
    if (!chosen)
        return;
    // Only a regular file is read: a named pipe with no writer would hold the
    // window in open() for good, and a device never ends.
    const LineReadResult read = readLinesFile(QFile::encodeName(*chosen).toStdString(), LineSources::RegularFilesOnly);
    if (!read) {
        m_dialogs.fileError(this, title, QString::fromStdString(read.error()));
        return;
    }
    // An empty map has no lines to lose, so the question is skipped.
    if (m_state.LineCount() > 0
        && !m_dialogs.askYesNo(this, title,
                               QStringLiteral("Replace the axial lines of the map with those of the file?"))) {
        return;
    }
    // A separate question from the one above: that one concerns the lines on the map, this one may
    // stop the command for the sake of changes to the drawing.
    if (!keepChangesBefore(title))
        return;

    // A new project on the current base map, holding the file's lines.
    newDrawing(toAxialLines(*read), QStringLiteral("Open Axial Lines"));
    // A map larger than the window arrives whole.
    m_ui.Picture1->showWholeMap();
}

void Form1::mnuUndo_Click()
{
    // Nothing to undo, or a line still being dragged: its rubber band lives
    // in the map's image and must be removed by its own release.
    if (m_state.LineCount() == 0 || m_state.Drawing != 0)
        return;
    // The newest line goes as a step of its own, which Edit, Undo brings back.
    m_document->deleteLines({m_state.LineCount()}, QStringLiteral("Remove Line %1").arg(m_state.LineCount()));
}

} // namespace vesk
