/*
 * Turns each edit request into a command on the undo stack, first dropping line numbers and
 * indexes that are out of range. Pushing runs the command's redo() at once, so when an edit
 * returns the state has changed and the command has reported back through linesWereAppended() or
 * drawingWasChanged(). Those two raise the revision before they emit, so a directly connected slot
 * reads the new number.
 */
#include "windows/drawing_document.h"

#include "windows/drawing_commands.h"

#include <QUndoStack>

#include <algorithm>

namespace vesk {

DrawingDocument::DrawingDocument(ProjectState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_undo(new QUndoStack(this))
{
}

DrawingDocument::~DrawingDocument()
{
    // The commands hold references to this document; they go first.
    delete m_undo;
}

void DrawingDocument::addLine(const AxialLine &line)
{
    m_undo->push(new AddLineCommand(*this, line));
}

void DrawingDocument::deleteLines(std::vector<int> numbers, const QString &name)
{
    // The command needs ascending numbers without repeats, and unique() only finds neighbours,
    // hence the sort. In a drawing of 6 lines, 5 2 2 9 becomes 2 5.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::erase_if(numbers, [this](int n) { return n < 1 || n > m_state.LineCount(); });
    if (numbers.empty())
        return;
    QString text = name;
    if (text.isEmpty())
        text = numbers.size() == 1 ? QStringLiteral("Delete Line %1").arg(numbers.front())
                                   : QStringLiteral("Delete %1 Lines").arg(numbers.size());
    m_undo->push(new DeleteLinesCommand(*this, std::move(numbers), text));
}

void DrawingDocument::moveLines(std::vector<std::pair<int, AxialLine>> moves, const QString &name)
{
    // A line already at its new position is dropped too, or the stack would gain a step that
    // changes nothing.
    std::erase_if(moves, [this](const auto &move) {
        return move.first < 1 || move.first > m_state.LineCount()
               || m_state.Lines[static_cast<std::size_t>(move.first - 1)] == move.second;
    });
    if (moves.empty())
        return;
    m_undo->push(new MoveLinesCommand(*this, std::move(moves), name));
}

void DrawingDocument::keepLines(const std::vector<bool> &keep)
{
    const std::size_t lines = m_state.Lines.size();
    bool deletes = false;
    for (std::size_t i = 0; i < std::min(lines, keep.size()); ++i)
        deletes |= !keep[i];
    if (deletes)
        m_undo->push(new LineCheckCommand(*this, keep));
}

void DrawingDocument::replaceDrawing(std::vector<AxialLine> lines, std::vector<Unlink> unlinks, const QString &name)
{
    m_undo->push(new ReplaceDrawingCommand(*this, std::move(lines), std::move(unlinks), name));
}

void DrawingDocument::addUnlink(const Unlink &unlink)
{
    m_undo->push(new UnlinkCommand(*this, unlink));
}

void DrawingDocument::removeUnlink(int index)
{
    if (index < 0 || index >= static_cast<int>(m_state.Unlinks.size()))
        return;
    // The command keeps its own copy of the unlink, as its redo() erases the element passed here.
    m_undo->push(new UnlinkCommand(*this, m_state.Unlinks[static_cast<std::size_t>(index)], index));
}

void DrawingDocument::junctionsRenewed()
{
    // Only the number rises: no signal is sent and no undo step is made.
    ++m_revision;
}

void DrawingDocument::linesWereAppended(int firstNumber)
{
    ++m_revision;
    emit linesAppended(firstNumber);
}

void DrawingDocument::drawingWasChanged()
{
    ++m_revision;
    emit drawingChanged();
}

} // namespace vesk
