// Editing the drawing: undo and redo, the Select and Unlink modes of the
// mouse, deleting and moving lines, snapping, and the map check.

#include "windows/form1.h"

#include "geometry/junction_finder.h"
#include "geometry/line_picking.h"
#include "geometry/map_check.h"
#include "geometry/segment_test.h"
#include "geometry/snapping.h"
#include "geometry/unlinks.h"
#include "platform/picture_box.h"
#include "windows/drawing_document.h"
#include "windows/map_check_window.h"

#include <QAction>
#include <QListWidget>
#include <QPainter>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// How near, in pixels of the screen, the mouse must come to take something.
constexpr double PickPixels = 5;
constexpr double EndPixels = 7;
constexpr double SnapPixels = 8;
// A drag shorter than this is a click.
constexpr double DragPixels = 3;
// The map check's limits, in pixels of the map.
constexpr double NearMissPixels = 8;
constexpr double ShortLinePixels = 3;

const QColor SelectedColour(255, 140, 0);
const QColor DraggedColour(0, 120, 255);
const QColor SnapColour(220, 0, 220);
const QColor UnlinkColour(230, 0, 0);

// Stored coordinates are twips, while the view turns pixels of the map into pixels of the widget,
// so the twips are divided out before the view is applied.
QPointF widgetPoint(const ViewTransform &view, double xTwips, double yTwips)
{
    return view.toWidget(QPointF(xTwips / TwipsPerPixel, yTwips / TwipsPerPixel));
}

} // namespace

void Form1::mnuUndoStep_Click()
{
    // A line still being dragged lives in the map's image as its rubber band.
    if (m_state.Drawing != 0)
        return;
    m_document->undoStack()->undo();
}

// Refused during a drag, as undo is: the rubber band is wiped by drawing it a second time in
// Invert mode, and a map redrawn between the two strokes would turn the wiping stroke into a stray
// line.
void Form1::mnuRedo_Click()
{
    if (m_state.Drawing != 0)
        return;
    m_document->undoStack()->redo();
}

void Form1::mnuDelete_Click()
{
    if (m_selection.empty() || m_state.Drawing != 0)
        return;
    const std::vector<int> doomed = std::exchange(m_selection, {});
    m_document->deleteLines(doomed);
}

// Turns a reach on the screen into twips of the drawing at the current zoom, so that the mouse
// feels the same at any scale. At scale 2, 8 screen pixels cover 4 map pixels, giving 4 *
// TwipsPerPixel.
double Form1::reachTwips(double pixels) const
{
    return pixels * TwipsPerPixel / m_ui.Picture1->view().scale;
}

// Gives the place where a moving end should lie, with the other end held at fixedX, fixedY;
// without a snap the point comes back unchanged. skip is the number of the line being moved, or 0
// for a line not yet stored, as numbers start at 1. It also replaces the snap marker, so callers
// that are done with the marker must reset it themselves.
QPointF Form1::snappedEnd(float fixedX, float fixedY, float x, float y, int skip)
{
    m_snapMarker.reset();
    if (m_ui.mnuSnap->isChecked()) {
        if (const auto snap = snapEnd(m_state.Lines, fixedX, fixedY, x, y, reachTwips(SnapPixels), skip)) {
            // Set before showEditMarks, which copies the marker as it stands at the call.
            m_snapMarker = QPointF(snap->x, snap->y);
            showEditMarks();
            return *m_snapMarker;
        }
        // Nothing to snap to: the marks are set anew to take away the square of the previous mouse
        // position.
        showEditMarks();
    }
    return QPointF(x, y);
}

// Handles a press outside draw mode. In Unlink mode the click is complete here; otherwise it
// settles the selection and prepares a drag, which editMouseMove follows and editMouseUp carries
// out.
void Form1::editMouseDown(int button, int shift, float x, float y)
{
    if (button != 1)
        return;
    // Starts from a blank drag, since the Unlink branch and a click with Shift return or finish
    // without giving it a kind, and one left over would then be acted on.
    m_editDrag = {};
    m_editDrag.fromX = m_editDrag.toX = x;
    m_editDrag.fromY = m_editDrag.toY = y;

    if (m_ui.mnuUnlinkMode->isChecked()) {
        const double reach = reachTwips(SnapPixels);
        // A mark clicked again goes.
        for (std::size_t i = 0; i < m_state.Unlinks.size(); ++i) {
            if (std::hypot(m_state.Unlinks[i].x - x, m_state.Unlinks[i].y - y) <= reach) {
                // Leaves at once, as the removal changes the list being walked. It also keeps the
                // same click from adding a mark at that crossing again.
                m_document->removeUnlink(static_cast<int>(i));
                return;
            }
        }
        // Otherwise the crossing nearest the click, of the lines near it.
        std::vector<std::size_t> near;
        // A crossing within reach of the click lies on both of its lines, so both are within reach
        // too and this first sieve loses none. It spares testing every pair: 1000 lines make
        // 499500 pairs, 4 near ones make 6.
        for (std::size_t i = 0; i < m_state.Lines.size(); ++i) {
            if (distanceToLine(m_state.Lines[i], x, y) <= reach)
                near.push_back(i);
        }
        std::optional<SegmentCrossing> best;
        // Starting at the reach itself rules out crossings farther away; among equally near ones
        // the last pair tested wins.
        double bestDistance = reach;
        for (std::size_t a = 0; a < near.size(); ++a) {
            // Starting after a takes each pair once and never sets a line against itself.
            for (std::size_t b = a + 1; b < near.size(); ++b) {
                const auto crossing = crossFloat32(m_state.Lines[near[a]], m_state.Lines[near[b]]);
                if (!crossing)
                    continue;
                const double d = std::hypot(crossing->x - x, crossing->y - y);
                if (d <= bestDistance) {
                    bestDistance = d;
                    best = crossing;
                }
            }
        }
        if (best)
            m_document->addUnlink({best->x, best->y});
        return;
    }

    const auto pick = pickLine(m_state.Lines, x, y, reachTwips(PickPixels), reachTwips(EndPixels));
    // The lowest bit of shift makes a click add to the selection or take from it, instead of
    // replacing it.
    const bool adding = (shift & 1) != 0;
    if (pick) {
        // m_selection is kept in ascending order, which this search and the set_union in
        // editMouseUp depend on. With {2, 5, 9}, picking 5 finds it selected; picking 6 stops at
        // 9, and inserting there gives {2, 5, 6, 9}.
        const auto at = std::lower_bound(m_selection.begin(), m_selection.end(), pick->line);
        const bool selected = at != m_selection.end() && *at == pick->line;
        if (adding) {
            if (selected)
                m_selection.erase(at);
            else
                m_selection.insert(at, pick->line);
        } else {
            // A line that is already selected leaves the selection whole, so that a drag begun on
            // it moves the other selected lines along.
            if (!selected)
                m_selection = {pick->line};
            // Taken by its middle, a line moves as a whole with the selection; taken near an end,
            // that end alone moves. atEnd tells which: true for x2, y2 and false for x1, y1.
            m_editDrag.kind = pick->part == LinePart::Middle ? EditDrag::Kind::Line : EditDrag::Kind::End;
            m_editDrag.line = pick->line;
            m_editDrag.atEnd = pick->part == LinePart::End;
        }
    } else {
        // Clearing here is what makes a plain rectangle replace the selection: the release merges
        // its lines into whatever is left.
        if (!adding)
            m_selection.clear();
        m_editDrag.kind = EditDrag::Kind::Rectangle;
    }
    m_ui.mnuDelete->setEnabled(!m_selection.empty());
    showEditMarks();
}

void Form1::editMouseMove(float x, float y)
{
    if (m_editDrag.kind == EditDrag::Kind::None)
        return;
    // The limit counts only until it is first passed. After that moved stays true, so a drag
    // brought back close to its start still follows the mouse.
    if (!m_editDrag.moved && std::hypot(x - m_editDrag.fromX, y - m_editDrag.fromY) < reachTwips(DragPixels))
        return;
    m_editDrag.moved = true;
    m_editDrag.toX = x;
    m_editDrag.toY = y;
    if (m_editDrag.kind == EditDrag::Kind::End) {
        const AxialLine &line = m_state.Lines[static_cast<std::size_t>(m_editDrag.line - 1)];
        const float fixedX = m_editDrag.atEnd ? line.x1 : line.x2;
        const float fixedY = m_editDrag.atEnd ? line.y1 : line.y2;
        // The line's own number is passed as skip, so that its end is not drawn to the line it
        // belongs to.
        const QPointF end = snappedEnd(fixedX, fixedY, x, y, m_editDrag.line);
        // The snapped place is kept in the drag, so the release stores the end where the marks
        // showed it.
        m_editDrag.toX = static_cast<float>(end.x());
        m_editDrag.toY = static_cast<float>(end.y());
    }
    // Needed even after snappedEnd has set the marks, because that happened before toX and toY
    // took the snapped place.
    showEditMarks();
}

// Carries out the drag from its last recorded position; the place of the release itself is not
// used.
void Form1::editMouseUp(float, float)
{
    // The drag is taken out before the document changes, because drawingChanged resets m_editDrag
    // and the marks would otherwise still show the dashed preview.
    const EditDrag drag = std::exchange(m_editDrag, {});
    m_snapMarker.reset();
    if (drag.kind == EditDrag::Kind::None) {
        showEditMarks();
        return;
    }
    // A click without a drag has done its work at the press, so no move is put to the document.
    if (!drag.moved) {
        showEditMarks();
        return;
    }
    switch (drag.kind) {
    case EditDrag::Kind::Rectangle: {
        const std::vector<int> inside = linesInRectangle(m_state.Lines, drag.fromX, drag.fromY, drag.toX, drag.toY);
        std::vector<int> merged;
        // Both lists must be ascending; a line in both is kept once, so {2, 5} and {3, 5} give {2,
        // 3, 5}.
        std::set_union(m_selection.begin(), m_selection.end(), inside.begin(), inside.end(),
                       std::back_inserter(merged));
        m_selection = std::move(merged);
        m_ui.mnuDelete->setEnabled(!m_selection.empty());
        showEditMarks();
        break;
    }
    case EditDrag::Kind::End: {
        // A copy is changed, and the document gets the line's number with its new ends.
        AxialLine line = m_state.Lines[static_cast<std::size_t>(drag.line - 1)];
        (drag.atEnd ? line.x2 : line.x1) = drag.toX;
        (drag.atEnd ? line.y2 : line.y1) = drag.toY;
        m_document->moveLines({{drag.line, line}}, QStringLiteral("Move Line End"));
        break;
    }
    case EditDrag::Kind::Line: {
        // One offset for both ends of each selected line keeps lengths and directions. Dragging
        // from x 100 to 130 adds 30 to x1 and x2 alike.
        const float dx = drag.toX - drag.fromX, dy = drag.toY - drag.fromY;
        std::vector<std::pair<int, AxialLine>> moves;
        for (const int number : m_selection) {
            const AxialLine &l = m_state.Lines[static_cast<std::size_t>(number - 1)];
            moves.emplace_back(number, AxialLine{l.x1 + dx, l.y1 + dy, l.x2 + dx, l.y2 + dy});
        }
        const QString name = moves.size() == 1 ? QStringLiteral("Move Line") : QStringLiteral("Move Lines");
        m_document->moveLines(std::move(moves), name);
        break;
    }
    case EditDrag::Kind::None:
        break;
    }
    showEditMarks();
}

// Copies what is to be marked into a painter function that Picture1 keeps. The function does not
// look at the form again, so after a change to the selection, the drag, the snap marker or the
// unlinks this must be called again to show it.
void Form1::showEditMarks()
{
    struct Marks {
        std::vector<AxialLine> selected;
        std::vector<AxialLine> dragged;
        std::optional<QRectF> rectangle;
        std::optional<QPointF> snap;
        std::vector<Unlink> unlinks;
    } marks;
    for (const int number : m_selection) {
        // Numbers beyond the drawing are passed over, since they would index outside Lines.
        if (number >= 1 && number <= m_state.LineCount())
            marks.selected.push_back(m_state.Lines[static_cast<std::size_t>(number - 1)]);
    }
    const EditDrag &drag = m_editDrag;
    if (drag.moved) {
        if (drag.kind == EditDrag::Kind::Rectangle) {
            // Normalized, as a drag up or to the left would give a negative width or height.
            marks.rectangle = QRectF(QPointF(drag.fromX, drag.fromY), QPointF(drag.toX, drag.toY)).normalized();
        } else if (drag.kind == EditDrag::Kind::End) {
            AxialLine line = m_state.Lines[static_cast<std::size_t>(drag.line - 1)];
            (drag.atEnd ? line.x2 : line.x1) = drag.toX;
            (drag.atEnd ? line.y2 : line.y1) = drag.toY;
            marks.dragged.push_back(line);
        } else if (drag.kind == EditDrag::Kind::Line) {
            // The same sums as in editMouseUp, so that the dashed lines lie where the release will
            // put them.
            const float dx = drag.toX - drag.fromX, dy = drag.toY - drag.fromY;
            for (const AxialLine &l : marks.selected)
                marks.dragged.push_back({l.x1 + dx, l.y1 + dy, l.x2 + dx, l.y2 + dy});
        }
    }
    marks.snap = m_snapMarker;
    marks.unlinks = m_state.Unlinks;
    if (marks.selected.empty() && marks.dragged.empty() && !marks.rectangle && !marks.snap && marks.unlinks.empty()) {
        m_ui.Picture1->setScreenMarks({});
        return;
    }
    m_ui.Picture1->setScreenMarks(
        [marks = std::move(marks)](QPainter &painter, const QSize &, const ViewTransform &view) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(SelectedColour, 3, Qt::SolidLine, Qt::RoundCap));
            for (const AxialLine &l : marks.selected)
                painter.drawLine(widgetPoint(view, l.x1, l.y1), widgetPoint(view, l.x2, l.y2));
            // The squares on the ends are left out above 100 selected lines. They are measured in
            // widget pixels, 6 by 6 around the end, and so keep their size at any zoom.
            if (marks.selected.size() <= 100) {
                painter.setBrush(Qt::white);
                painter.setPen(QPen(SelectedColour, 1));
                for (const AxialLine &l : marks.selected) {
                    for (const QPointF &end : {widgetPoint(view, l.x1, l.y1), widgetPoint(view, l.x2, l.y2)})
                        painter.drawRect(QRectF(end - QPointF(3, 3), QSizeF(6, 6)));
                }
            }
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(DraggedColour, 2, Qt::DashLine));
            for (const AxialLine &l : marks.dragged)
                painter.drawLine(widgetPoint(view, l.x1, l.y1), widgetPoint(view, l.x2, l.y2));
            if (marks.rectangle) {
                painter.setPen(QPen(DraggedColour, 1, Qt::DashLine));
                painter.drawRect(QRectF(widgetPoint(view, marks.rectangle->left(), marks.rectangle->top()),
                                        widgetPoint(view, marks.rectangle->right(), marks.rectangle->bottom())));
            }
            // An unlink: a red disc crossed in white, a crossing that is no junction.
            for (const Unlink &u : marks.unlinks) {
                const QPointF at = widgetPoint(view, u.x, u.y);
                painter.setPen(Qt::NoPen);
                painter.setBrush(UnlinkColour);
                painter.drawEllipse(at, 6, 6);
                painter.setPen(QPen(Qt::white, 2));
                painter.drawLine(at + QPointF(-4, -4), at + QPointF(4, 4));
                painter.drawLine(at + QPointF(-4, 4), at + QPointF(4, -4));
            }
            // Takes away the fill of the unlink discs, which would otherwise fill the snap square
            // as well.
            painter.setBrush(Qt::NoBrush);
            if (marks.snap) {
                painter.setPen(QPen(SnapColour, 2));
                const QPointF at = widgetPoint(view, marks.snap->x(), marks.snap->y());
                painter.drawRect(QRectF(at - QPointF(5, 5), QSizeF(10, 10)));
            }
        });
}

// Selects the given lines and moves the view, at its present scale, so that the point x, y in
// twips comes to the middle of the map window.
void Form1::showOnMap(double x, double y, const std::vector<int> &lines)
{
    m_selection.clear();
    for (const int number : lines) {
        if (number >= 1 && number <= m_state.LineCount())
            m_selection.push_back(number);
    }
    // The caller's order may be any, but the selection must be ascending.
    std::sort(m_selection.begin(), m_selection.end());
    m_ui.mnuDelete->setEnabled(!m_selection.empty());
    ViewTransform view = m_ui.Picture1->view();
    const int border = m_ui.Picture1->borderPixels();
    const QPointF centre((m_ui.Picture1->width() - 2 * border) / 2.0, (m_ui.Picture1->height() - 2 * border) / 2.0);
    // The offset is what remains after scaling the point. With the centre at 400, map pixel 300
    // and scale 2 it is 400 - 600 = -200, and 300 * 2 - 200 lands on 400 again.
    view.offset = centre - QPointF(x / TwipsPerPixel, y / TwipsPerPixel) * view.scale;
    m_ui.Picture1->setView(view);
    showEditMarks();
}

void Form1::mnuCheckMap_Click()
{
    std::vector<PreciseLine> lines;
    lines.reserve(m_state.Lines.size());
    for (const AxialLine &l : m_state.Lines)
        lines.push_back({l.x1, l.y1, l.x2, l.y2});
    // What the analysis would take as junctions: those found, or found now.
    const std::vector<Junction> junctions =
        m_state.JunctionsFound != 0 ? m_state.Junctions
                                    : withoutUnlinked(findJunctions(m_state.Lines), m_state.Unlinks, UnlinkReachTwips);
    MapCheckLimits limits;
    // These limits are in pixels of the map and do not pass through reachTwips, so the check finds
    // the same problems at any zoom.
    limits.nearMiss = NearMissPixels * TwipsPerPixel;
    limits.shortLength = ShortLinePixels * TwipsPerPixel;
    std::vector<MapProblem> problems = checkMap(lines, junctions, limits);

    const auto show = [this](const MapProblem &problem) { showOnMap(problem.x, problem.y, problem.lines); };
    // The list is captured by copy here, before it is moved into the window below; the order of
    // the two matters.
    const auto snapAll = [this, problems] {
        // Every near miss snapped onto the line it misses, in one step.
        std::vector<std::pair<int, AxialLine>> moves;
        for (const MapProblem &p : problems) {
            if (p.kind != MapProblem::Kind::NearMiss || p.lines.size() < 2)
                continue;
            const int number = p.lines[0];
            // A line may miss at both ends. Its second snap must build on the entry that holds the
            // first, as a fresh copy from the drawing would bring the old end back.
            auto found = std::find_if(moves.begin(), moves.end(), [&](const auto &m) { return m.first == number; });
            if (found == moves.end()) {
                moves.emplace_back(number, m_state.Lines[static_cast<std::size_t>(number - 1)]);
                // Looked up again because emplace_back may move the vector's storage and leave
                // found invalid.
                found = moves.end() - 1;
            }
            AxialLine &line = found->second;
            const AxialLine target = m_state.Lines[static_cast<std::size_t>(p.lines[1] - 1)];
            const float fixedX = p.atEnd ? line.x1 : line.x2, fixedY = p.atEnd ? line.y1 : line.y2;
            const float x = p.atEnd ? line.x2 : line.x1, y = p.atEnd ? line.y2 : line.y1;
            // The line missed is the sole candidate, so no other line nearby can attract the end.
            // The reach is twice the check's limit, 16 map pixels.
            const auto snap = snapEnd(std::span<const AxialLine>(&target, 1), fixedX, fixedY, x, y,
                                      NearMissPixels * TwipsPerPixel * 2);
            if (!snap)
                continue;
            (p.atEnd ? line.x2 : line.x1) = snap->x;
            (p.atEnd ? line.y2 : line.y1) = snap->y;
        }
        m_document->moveLines(std::move(moves), QStringLiteral("Snap Near Misses"));
    };
    // An earlier window would list problems of an earlier check, so one window at a time is kept.
    if (m_checkWindow)
        m_checkWindow->close();
    m_checkWindow = new MapCheckWindow(std::move(problems), show, snapAll, this);
    m_checkWindow->show();
}

} // namespace vesk
