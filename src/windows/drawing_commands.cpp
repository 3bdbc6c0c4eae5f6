/*
 * Carries out the edits of a drawing as undoable steps: each command changes the project state in
 * place and then reports to the document, which raises its revision and signals the views. The
 * undo stack calls redo() first, when the command is pushed, and undo() only after a redo(), so
 * what redo() sets aside is there for undo() to put back. Line numbers are 1-based and lose one to
 * index the vector. The commands hold a reference to the document and must not outlive it.
 */
#include "windows/drawing_commands.h"

#include "geometry/line_check.h"
#include "windows/drawing_document.h"

#include <algorithm>

namespace vesk {

namespace {

// Drops the junctions that name any of the lines (1-based).
void dropJunctionsOf(ProjectState &state, const std::vector<std::pair<int, AxialLine>> &lines)
{
    // Moving a line leaves every line its number, so the other junctions still name the right
    // lines and can stay.
    std::erase_if(state.Junctions, [&](const Junction &j) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const auto &line) { return j.firstLine == line.first || j.secondLine == line.first; });
    });
    state.JunctionsFound = 0;
}

} // namespace

AddLineCommand::AddLineCommand(DrawingDocument &document, const AxialLine &line)
    : QUndoCommand(QStringLiteral("Draw Line"))
    , m_document(document)
    , m_line(line)
{
}

void AddLineCommand::redo()
{
    ProjectState &state = m_document.editableState();
    state.Lines.push_back(m_line);
    state.JunctionsFound = 0;
    // After the append, LineCount() is the new line's own number: a fourth line is announced as 4.
    m_document.linesWereAppended(state.LineCount());
}

void AddLineCommand::undo()
{
    // The stack undoes in reverse order, so the line added by redo() is the last one again.
    removeLastLine(m_document.editableState());
    m_document.drawingWasChanged();
}

DeleteLinesCommand::DeleteLinesCommand(DrawingDocument &document, std::vector<int> numbers, const QString &name)
    : QUndoCommand(name)
    , m_document(document)
    , m_numbers(std::move(numbers))
{
}

void DeleteLinesCommand::redo()
{
    // m_numbers and m_removed together tell undo() which line goes back where.
    m_removed = deleteLines(m_document.editableState(), m_numbers);
    m_document.drawingWasChanged();
}

void DeleteLinesCommand::undo()
{
    restoreLines(m_document.editableState(), m_numbers, m_removed);
    m_removed.clear();
    m_document.drawingWasChanged();
}

MoveLinesCommand::MoveLinesCommand(DrawingDocument &document, std::vector<std::pair<int, AxialLine>> moves,
                                   const QString &name)
    : QUndoCommand(name)
    , m_document(document)
    , m_moves(std::move(moves))
{
}

void MoveLinesCommand::swapLines()
{
    ProjectState &state = m_document.editableState();
    for (auto &[number, line] : m_moves)
        std::swap(state.Lines[static_cast<std::size_t>(number - 1)], line);
    dropJunctionsOf(state, m_moves);
    m_document.drawingWasChanged();
}

void MoveLinesCommand::redo()
{
    swapLines();
}

void MoveLinesCommand::undo()
{
    swapLines();
}

LineCheckCommand::LineCheckCommand(DrawingDocument &document, std::vector<bool> keep)
    : QUndoCommand()
    , m_document(document)
    , m_keep(std::move(keep))
{
    const std::size_t lines = document.state().Lines.size();
    // Counted before redo() runs, while the rejected lines are still in the drawing. Flags past
    // the last line are left out: 3 lines with true, false, true, false give 1.
    const auto deleted = std::count(m_keep.begin(), m_keep.begin() + std::min(lines, m_keep.size()), false);
    setText(deleted == 1 ? QStringLiteral("Delete 1 Rejected Line")
                         : QStringLiteral("Delete %1 Rejected Lines").arg(deleted));
}

void LineCheckCommand::redo()
{
    ProjectState &state = m_document.editableState();
    m_removed.clear();
    // Copies the rejected lines under their old numbers before they are deleted, in the ascending
    // order undo() relies on.
    for (std::size_t i = 0; i < std::min(state.Lines.size(), m_keep.size()); ++i) {
        if (!m_keep[i])
            m_removed.emplace_back(static_cast<int>(i) + 1, state.Lines[i]);
    }
    deleteRejectedLines(state, m_keep);
    // With no line left there is no junction either.
    if (state.Lines.empty())
        m_junctions = std::exchange(state.Junctions, {});
    m_document.drawingWasChanged();
}

// Lines go back lowest number first, so everything before each one is already in place: with A and
// C left of A B C D, B goes in at index 1 and then D at index 3.
void LineCheckCommand::undo()
{
    // The junctions must return before the lines do, since the test below looks for a drawing that
    // is still empty.
    ProjectState &state = m_document.editableState();
    if (state.Lines.empty() && !m_junctions.empty())
        state.Junctions = std::exchange(m_junctions, {});
    // The line check leaves the junctions under the numbers they had, so they
    // name the right lines again once those are back in their places.
    for (const auto &[number, line] : m_removed)
        state.Lines.insert(state.Lines.begin() + (number - 1), line);
    m_removed.clear();
    state.JunctionsFound = 0;
    m_document.drawingWasChanged();
}

ReplaceDrawingCommand::ReplaceDrawingCommand(DrawingDocument &document, std::vector<AxialLine> lines,
                                             std::vector<Unlink> unlinks, const QString &name)
    : QUndoCommand(name)
    , m_document(document)
{
    m_other.Lines = std::move(lines);
    m_other.Unlinks = std::move(unlinks);
}

void ReplaceDrawingCommand::trade()
{
    // Trades single fields, not the whole state, which also holds the window's margins and preview
    // scale; those must stay.
    ProjectState &state = m_document.editableState();
    std::swap(state.Lines, m_other.Lines);
    std::swap(state.Junctions, m_other.Junctions);
    std::swap(state.Unlinks, m_other.Unlinks);
    std::swap(state.LineAccess, m_other.LineAccess);
    std::swap(state.JunctionAccess, m_other.JunctionAccess);
    std::swap(state.Access, m_other.Access);
    std::swap(state.JunctionsFound, m_other.JunctionsFound);
    m_document.drawingWasChanged();
}

void ReplaceDrawingCommand::redo()
{
    trade();
}

void ReplaceDrawingCommand::undo()
{
    trade();
}

UnlinkCommand::UnlinkCommand(DrawingDocument &document, const Unlink &unlink, int index)
    : QUndoCommand(index < 0 ? QStringLiteral("Add Unlink") : QStringLiteral("Remove Unlink"))
    , m_document(document)
    , m_unlink(unlink)
    , m_index(index)
{
}

void UnlinkCommand::add()
{
    ProjectState &state = m_document.editableState();
    // A new unlink goes to the end; an undone removal goes back to its old index, so the unlinks
    // after it regain theirs.
    const std::size_t at = m_index < 0 ? state.Unlinks.size() : static_cast<std::size_t>(m_index);
    state.Unlinks.insert(state.Unlinks.begin() + static_cast<std::ptrdiff_t>(at), m_unlink);
    state.JunctionsFound = 0;
    m_document.drawingWasChanged();
}

void UnlinkCommand::remove()
{
    ProjectState &state = m_document.editableState();
    // A negative index means the unlink that add() appended, which is last again by the time
    // undo() gets here.
    const std::size_t at = m_index < 0 ? state.Unlinks.size() - 1 : static_cast<std::size_t>(m_index);
    state.Unlinks.erase(state.Unlinks.begin() + static_cast<std::ptrdiff_t>(at));
    state.JunctionsFound = 0;
    m_document.drawingWasChanged();
}

void UnlinkCommand::redo()
{
    if (m_index < 0)
        add();
    else
        remove();
}

void UnlinkCommand::undo()
{
    if (m_index < 0)
        remove();
    else
        add();
}

} // namespace vesk
