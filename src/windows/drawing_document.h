#pragma once

#include "state/project_state.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class QUndoStack;

namespace vesk {

// The drawing as a document: the lines of the project state and what depends
// on them (junctions, unlinks, analysis values), changed only through
// commands on its undo stack, each of which can be undone and redone. The
// state is the main window's; the document holds a reference to it and must
// not outlive it. Views follow linesAppended and drawingChanged; revision()
// names the drawing as it stands, for whatever is worked out from it.
//
// Junctions after an edit: removing lines drops the junctions that name them
// and renumbers the others as the lines are renumbered (the table stays what
// Street Intersections would give, less the removed lines' junctions); any
// other edit drops the junctions of the lines it touches. JunctionsFound is
// cleared by every edit, so the next analysis finds them afresh.
class DrawingDocument : public QObject
{
    Q_OBJECT

public:
    explicit DrawingDocument(ProjectState &state, QObject *parent = nullptr);
    ~DrawingDocument() override;

    const ProjectState &state() const { return m_state; }
    QUndoStack *undoStack() const { return m_undo; }
    // Rises with every change to the lines, the unlinks or the junctions, undo
    // and redo included; never repeats.
    std::uint64_t revision() const { return m_revision; }

    // The edits, each one step of the undo stack named after what it does.
    void addLine(const AxialLine &line);
    // Numbers are 1-based; those outside the drawing are ignored.
    void deleteLines(std::vector<int> numbers, const QString &name = {});
    // New positions of lines by number (1-based).
    void moveLines(std::vector<std::pair<int, AxialLine>> moves, const QString &name);
    // The line check's deletion: line i stays when keep[i - 1] is true.
    void keepLines(const std::vector<bool> &keep);
    // A drawing of its own in place of this one, every value of the state
    // emptied (Clear and Reload, opening or importing lines).
    void replaceDrawing(std::vector<AxialLine> lines, std::vector<Unlink> unlinks, const QString &name);
    void addUnlink(const Unlink &unlink);
    void removeUnlink(int index);

    // Street Intersections found the junctions afresh.
    void junctionsRenewed();

    // For the commands: the state to change, and the news of a change made.
    ProjectState &editableState() { return m_state; }
    void linesWereAppended(int firstNumber);
    void drawingWasChanged();

signals:
    // Lines firstNumber.. were added at the end; nothing else changed.
    void linesAppended(int firstNumber);
    // Anything else changed: views show the drawing afresh.
    void drawingChanged();

private:
    ProjectState &m_state;
    QUndoStack *m_undo;
    std::uint64_t m_revision = 1;
};

} // namespace vesk
