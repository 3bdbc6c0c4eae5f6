// The drawing kept as a project file: saving, opening, the question before
// unsaved work is lost, the caption, and the recovery copy.

#include "windows/form1.h"

#include "io/project_file.h"
#include "platform/file_messages.h"
#include "platform/picture_box.h"
#include "platform/picture_files.h"
#include "windows/drawing_document.h"
#include "windows/imported_map.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUndoStack>

#include <limits>

namespace vesk {

namespace {

const QString Caption = QStringLiteral("VESK - Analysing Junctions and Axial Lines");
const QString ProjectFilter = QStringLiteral("VESK project (*.gpkg)|*.gpkg");
const QString RecoveryTitle = QStringLiteral("Recovering Work");

// Adds the project extension unless the name already ends in it, in capitals or not: "town"
// becomes "town.gpkg", "town.GPKG" stays, and "town.shp" becomes "town.shp.gpkg". Applying it a
// second time changes nothing.
QString projectFileName(const QString &chosen)
{
    return chosen.endsWith(QStringLiteral(".gpkg"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".gpkg");
}

std::string fileNameOf(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

// The star follows the undo stack's clean mark, so the path and that mark must be set before this
// is called. With unsaved changes, "town.v2.gpkg" shows as "town.v2*" before the program's
// caption, since only the last extension is dropped.
void Form1::updateCaption()
{
    // A drawing never kept as a project keeps the program's own caption.
    if (m_projectPath.isEmpty()) {
        setWindowTitle(Caption);
        return;
    }
    const bool unsaved = !m_document->undoStack()->isClean();
    setWindowTitle(
        QStringLiteral("%1%2 - %3")
            .arg(QFileInfo(m_projectPath).completeBaseName(), unsaved ? QStringLiteral("*") : QString(), Caption));
}

// True means the caller may go on and replace the drawing. A drawing without a project path passes
// without a question, as does one whose undo stack is clean.
bool Form1::keepChangesBefore(const QString &title)
{
    if (m_projectPath.isEmpty() || m_document->undoStack()->isClean())
        return true;
    const QString name = QFileInfo(m_projectPath).fileName();
    switch (m_dialogs.askUnsavedChanges(
        this, title, QStringLiteral("The project \"%1\" has changes that are not saved. Save them first?").arg(name))) {
    case Dialogs::UnsavedAnswer::Save:
        // A save that fails answers false, so the caller stops and the changes stay in the window.
        return writeProject(m_projectPath, title);
    case Dialogs::UnsavedAnswer::Discard:
        return true;
    case Dialogs::UnsavedAnswer::Cancel:
        break;
    }
    return false;
}

// Gathers what a project file holds from the window's present state, for a save and for the
// recovery copy alike. Junctions and analysis values are not put in. Without an imported map the
// placement and the ground lines are left unset, and openProject then drops any placement it had.
ProjectFile Form1::projectContent() const
{
    ProjectFile project;
    project.lines = m_state.Lines;
    project.unlinks = m_state.Unlinks;
    if (const ImportedMap *imported = m_importedMap.get()) {
        project.placement = imported->placement;
        project.crsWkt = imported->source.crsWkt;
        const LayerLines &source = imported->source;
        project.sourceAttributes = source.attributes;
        project.sourceFeatureIds = source.featureIds;
        project.sourceFromTable = source.fromTable;
        project.sourceLayerName = source.layerName;
        // One ground line and one source row are added for each drawn line, in the same order,
        // because openProject matches them to the lines by position and compares the counts.
        for (const AxialLine &line : m_state.Lines) {
            const std::ptrdiff_t index = imported->importedIndexOf(line);
            // For a line that was not imported the index is -1, which turns into a huge number
            // here; both uses below test the index first, so it is never used as a position.
            const auto at = static_cast<std::size_t>(index);
            // An imported line keeps the coordinates it was read with; converting its twips back
            // through the placement would lose precision. Only the other lines are converted.
            project.worldLines.push_back(index >= 0 ? imported->worldLines[at] : imported->placement.toWorld(line));
            project.sourceRowOfLine.push_back(index >= 0 && at < source.rowOfLine.size() ? source.rowOfLine[at]
                                                                                         : ProjectFile::NoSourceRow);
        }
    }
    // Settings are kept as text. When a project is opened, a switch counts as on only if its text
    // is exactly "1". The base map is kept as a path, not as pixels, so its picture file is read
    // again on opening.
    project.settings = {
        {"baseMap", QFile::encodeName(m_baseMap.path).toStdString()},
        {"baseMap.blank", m_baseMap.blank ? "1" : "0"},
        {"baseMap.georeferenced", m_baseMap.georeferenced ? "1" : "0"},
        {"menuMessagesOff", m_ui.Check1->isChecked() ? "1" : "0"},
        {"snapToLines", m_ui.mnuSnap->isChecked() ? "1" : "0"},
        {"savedBy", "VESK"},
    };
    return project;
}

// The path, the clean mark and the recovery copy change only after the file is written. On failure
// the user is told and the drawing still counts as unsaved.
bool Form1::writeProject(const QString &path, const QString &title)
{
    const ProjectFile project = projectContent();
    const Result<> written = writeProjectFile(fileNameOf(path), project);
    if (!written) {
        m_dialogs.fileError(this, title,
                            notWrittenMessage(SavedThing::File, path, QString::fromLocal8Bit(written.error().c_str())));
        return false;
    }
    // The drawing is now the project's, saved: nothing unsaved, no copy to recover.
    m_projectPath = path;
    m_document->undoStack()->setClean();
    // A copy left behind would make enableRecovery offer old work at the next start.
    if (!m_recoveryPath.isEmpty())
        QFile::remove(m_recoveryPath);
    updateCaption();
    return true;
}

void Form1::mnuSaveProject_Click()
{
    // The first save has to ask for a name; once it succeeds the path is set and later saves go
    // straight to that file.
    if (m_projectPath.isEmpty()) {
        mnuSaveProjectAs_Click();
        return;
    }
    writeProject(m_projectPath, QStringLiteral("Saving the Project"));
}

void Form1::mnuSaveProjectAs_Click()
{
    const QString title = QStringLiteral("Saving the Project");
    menuMessage(title, QStringLiteral("This lets you keep the drawing as a project: its lines, unlinks, base map and "
                                      "settings in one GeoPackage file, which GIS programs open too."));
    CommonDialog dialog{ProjectFilter, m_projectPath};
    const std::optional<QString> chosen = m_dialogs.chooseSaveTarget(this, dialog, projectFileName);
    if (!chosen)
        return;
    writeProject(projectFileName(*chosen), title);
}

void Form1::mnuOpenProject_Click()
{
    const QString title = QStringLiteral("Opening a Project");
    menuMessage(title, QStringLiteral("This lets you open a project saved earlier, with its lines, unlinks, base "
                                      "map and settings, as it was saved."));
    if (!keepChangesBefore(title))
        return;
    CommonDialog dialog{ProjectFilter, m_projectPath};
    const std::optional<QString> chosen = m_dialogs.showOpen(this, dialog);
    if (!chosen)
        return;
    // The path is set here and not in openProject, because enableRecovery opens its copy through
    // the same method and that file must not become the project.
    if (openProject(*chosen, title))
        m_projectPath = *chosen;
    updateCaption();
}

// Answers false only when the project file itself cannot be read, and then nothing in the window
// has changed. A base map that cannot be opened is reported, but the lines are still shown and the
// answer is true.
bool Form1::openProject(const QString &path, const QString &title)
{
    Result<ProjectFile> read = readProjectFile(fileNameOf(path));
    if (!read) {
        m_dialogs.fileError(this, title, QString::fromLocal8Bit(read.error().c_str()));
        return false;
    }
    ProjectFile &project = *read;

    // Where the drawing lies on the ground, then the base map, then the lines over it.
    if (project.placement) {
        auto imported = std::make_shared<ImportedMap>();
        imported->placement = *project.placement;
        imported->source.crsWkt = project.crsWkt;
        imported->worldLines = project.worldLines;
        // Copied, not moved: the lines are still needed for the count below and for newDrawing at
        // the end.
        imported->mapLines = project.lines;
        imported->source.lines = project.worldLines;
        // The source's features as the project kept them; a project without them
        // (an older one) has lines of no feature.
        if (project.sourceRowOfLine.size() == project.lines.size()) {
            imported->source.rowOfLine = project.sourceRowOfLine;
            imported->source.attributes = std::move(project.sourceAttributes);
            imported->source.featureIds = std::move(project.sourceFeatureIds);
            imported->source.fromTable = project.sourceFromTable;
            imported->source.layerName = project.sourceLayerName;
        } else {
            // groundLayer looks up a source row for each imported line without checking the size,
            // so the list must be as long as the lines even when no row is known.
            imported->source.rowOfLine.assign(project.lines.size(), ProjectFile::NoSourceRow);
        }
        imported->index();
        m_importedMap = std::move(imported);
    } else {
        // A placement left from the drawing before would put these lines, and a georeferenced base
        // map, on the wrong ground.
        m_importedMap.reset();
    }
    // The base map first, so the lines are drawn over it.
    const QString basePath = QFile::decodeName(project.setting("baseMap").c_str());
    if (project.setting("baseMap.blank") == "1") {
        showBaseMap(whiteMapPicture());
        m_baseMap = {QString(), true, false};
    } else if (project.setting("baseMap.georeferenced") == "1") {
        // Placed by the project's own placement, where it was; the project's
        // lines are drawn over it below, not the ones it replaces.
        m_showChanges = false;
        placeGeoreferencedBaseMap(basePath, title);
        m_showChanges = true;
    } else if (!basePath.isEmpty()) {
        const PictureRead picture = readPictureFile(basePath);
        if (picture.ok()) {
            showBaseMap(*picture);
            m_baseMap = {basePath, false, false};
        } else {
            m_dialogs.fileError(this, title,
                                QStringLiteral("The base map of the project could not be opened, so the lines are "
                                               "shown on the map there is. %1")
                                    .arg(picture.error()));
        }
    }
    m_ui.Check1->setChecked(project.setting("menuMessagesOff") == "1");
    m_ui.mnuSnap->setChecked(project.setting("snapToLines") == "1");

    // Replacing the drawing adds an undo step, so the stack is cleared after this call and not
    // before it.
    newDrawing(std::move(project.lines), QStringLiteral("Open Project"), std::move(project.unlinks));
    // A project opened is the starting point: nothing to undo, nothing unsaved.
    m_document->undoStack()->clear();
    m_ui.Picture1->showWholeMap();
    return true;
}

// Offers a copy left by the last run before the timer starts, since the timer writes to the same
// file. It may be called again: the timer is made once and then restarted with the new interval.
void Form1::enableRecovery(const QString &file, int interval)
{
    m_recoveryPath = file;
    if (QFile::exists(file)) {
        const QString when = QFileInfo(file).lastModified().toString(QStringLiteral("d MMMM yyyy, hh:mm"));
        if (m_dialogs.askYesNo(this, RecoveryTitle,
                               QStringLiteral("VESK did not end properly last time, and kept a copy of the unsaved "
                                              "work (%1). Open it?")
                                   .arg(when))) {
            // Opening ends with a cleared undo stack, which counts as clean. Without the reset
            // that follows, the timer would take the recovered work for saved and write no new
            // copy of it.
            openProject(file, RecoveryTitle);
            // Recovered work is unsaved until the user saves it somewhere.
            m_document->undoStack()->resetClean();
        }
        QFile::remove(file);
    }
    if (!m_recoveryTimer) {
        m_recoveryTimer = new QTimer(this);
        connect(m_recoveryTimer, &QTimer::timeout, this, [this] {
            // A tick is passed over when there is nothing unsaved or while Drawing is not 0; the
            // next tick tests again.
            if (m_recoveryPath.isEmpty() || m_document->undoStack()->isClean() || m_state.Drawing != 0)
                return;
            // The folder may not exist yet; when it does, this changes nothing. The copy is
            // written without writeProject, so the project path and the unsaved mark stay as they
            // are.
            QDir().mkpath(QFileInfo(m_recoveryPath).absolutePath());
            // A copy that cannot be written is tried again next time; it never stops the work.
            (void)writeProjectFile(fileNameOf(m_recoveryPath), projectContent());
        });
    }
    // The interval is in milliseconds: 60000 gives one tick a minute.
    m_recoveryTimer->start(interval);
}

} // namespace vesk
