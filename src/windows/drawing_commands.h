#pragma once

#include "state/project_state.h"

#include <QUndoCommand>

#include <utility>
#include <vector>

namespace vesk {

class DrawingDocument;

// The steps of the drawing's undo stack. Each changes the document's state in
// redo() and puts it back exactly in undo(), then tells the document.

class AddLineCommand : public QUndoCommand
{
public:
    AddLineCommand(DrawingDocument &document, const AxialLine &line);
    void redo() override;
    void undo() override;

private:
    DrawingDocument &m_document;
    AxialLine m_line;
};

// Removes lines by number (1-based, ascending, within the drawing).
class DeleteLinesCommand : public QUndoCommand
{
public:
    DeleteLinesCommand(DrawingDocument &document, std::vector<int> numbers, const QString &name);
    void redo() override;
    void undo() override;

private:
    DrawingDocument &m_document;
    std::vector<int> m_numbers;
    std::vector<AxialLine> m_removed;
};

class MoveLinesCommand : public QUndoCommand
{
public:
    MoveLinesCommand(DrawingDocument &document, std::vector<std::pair<int, AxialLine>> moves, const QString &name);
    void redo() override;
    void undo() override;

private:
    void swapLines();
    DrawingDocument &m_document;
    std::vector<std::pair<int, AxialLine>> m_moves;
};

// The line check's deletion, with the junctions it leaves as the line check
// leaves them.
class LineCheckCommand : public QUndoCommand
{
public:
    LineCheckCommand(DrawingDocument &document, std::vector<bool> keep);
    void redo() override;
    void undo() override;

private:
    DrawingDocument &m_document;
    std::vector<bool> m_keep;
    std::vector<std::pair<int, AxialLine>> m_removed;
    std::vector<Junction> m_junctions;
};

// One drawing for another: the lines, junctions, unlinks and values of the
// state traded with those kept here, so redo and undo are the same trade.
class ReplaceDrawingCommand : public QUndoCommand
{
public:
    ReplaceDrawingCommand(DrawingDocument &document, std::vector<AxialLine> lines, std::vector<Unlink> unlinks,
                          const QString &name);
    void redo() override;
    void undo() override;

private:
    void trade();
    DrawingDocument &m_document;
    ProjectState m_other;
};

class UnlinkCommand : public QUndoCommand
{
public:
    // Adds the unlink, or with index >= 0 removes unlink index.
    UnlinkCommand(DrawingDocument &document, const Unlink &unlink, int index = -1);
    void redo() override;
    void undo() override;

private:
    void add();
    void remove();
    DrawingDocument &m_document;
    Unlink m_unlink;
    int m_index;
};

} // namespace vesk
