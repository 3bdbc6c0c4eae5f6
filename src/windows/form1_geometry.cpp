// The commands on the drawing's geometry: Street Intersections, the line
// check and Clear and Reload.

#include "windows/form1.h"

#include "analysis/analysis_pipeline.h"
#include "geometry/junction_finder.h"
#include "geometry/line_check.h"
#include "geometry/unlinks.h"
#include "io/result_layers.h"
#include "platform/picture_box.h"
#include "windows/colours.h"
#include "windows/disconnected_lines_warning.h"
#include "windows/drawing_document.h"
#include "windows/guidance_panel.h"
#include "windows/imported_map.h"
#include "windows/picture_store.h"
#include "windows/result_window.h"

#include <QLineEdit>
#include <QTextEdit>

#include <vector>

namespace vesk {

namespace {
using colours::Black;
using colours::Blue;
using colours::Red;
using colours::White;
constexpr float JunctionMarkRadius = 100; // twips
} // namespace

void Form1::Command2_Click()
{
    setGuidance(m_ui.Text3, 12,
                QStringLiteral("In this Window, We Show the Intersections of Each Axial Lines with Every Other."));
    setGuidance(m_ui.Text5, 10,
                QStringLiteral("Street intersections occur where axial lines cross. The biggest problem is where "
                               "you get more than two lines intersecting"));
    setGuidance(m_ui.Text6, 10, QStringLiteral("In such a case you need to be careful and if necessary, redraw"));
    m_ui.Text7->clear();
    m_ui.Picture1->setDrawWidth(1);

    // An imported map meets where its lines as read meet; the marks and the
    // unlinks are in the window's twips. A crossing marked as an unlink is no
    // junction.
    const std::vector<PreciseLine> ground = groundLines();
    std::vector<Junction> found;
    if (ground.empty()) {
        found = findJunctions(m_state.Lines);
    } else {
        found = findJunctionsPrecise(ground);
        for (Junction &junction : found) {
            const MapPoint at = crossingPoint(junction, ground);
            const AxialLine mark = m_importedMap->placement.toMap(PreciseLine{at.x, at.y, at.x, at.y});
            junction.x = mark.x1;
            junction.y = mark.y1;
        }
    }
    m_state.Junctions = withoutUnlinked(std::move(found), m_state.Unlinks, UnlinkReachTwips);
    m_document->junctionsRenewed();
    // The count box shows the last count reached and keeps its text when
    // there is none.
    if (m_state.JunctionCount() > 0)
        m_ui.Text2->setText(countText(m_state.JunctionCount()));

    m_ui.Picture1->setFillStyle(PictureBox::FillStyle::Solid);
    m_ui.Picture1->setFillColor(Blue);
    m_ui.Picture1->setDrawWidth(1);
    std::vector<PictureBox::Circle> marks;
    marks.reserve(m_state.Junctions.size());
    for (const Junction &junction : m_state.Junctions)
        marks.push_back({junction.x, junction.y, JunctionMarkRadius});
    m_ui.Picture1->drawCircles(marks, White);

    // The incidence follows from each junction's two lines; nothing else to
    // rebuild.
    m_state.JunctionsFound = 1;
}

void Form1::Command1_Click()
{
    setGuidance(m_ui.Text3, 12,
                QStringLiteral("You Are Checking All Axial Lines for Correct Position and If Not, Redrawing."));
    setGuidance(m_ui.Text5, 10,
                QStringLiteral("If a line is in the wrong position then you should respond to the request and "
                               "cancel/delete it."));
    setGuidance(m_ui.Text6, 10,
                QStringLiteral("You should delete lines that do not intersect correctly and redraw them."));
    setGuidance(m_ui.Text7, 10,
                QStringLiteral("If you get a disconnected line message later, then this probably means you have "
                               "unwittingly clicked the mouse in the drawing window and located a point - "
                               "ignore it"));
    m_ui.Picture2->clearPicture();

    if (m_state.LineCount() == 1) {
        m_dialogs.message(this, DataInputWarning,
                          QString::fromLatin1(OnlyOneLine.data(), static_cast<qsizetype>(OnlyOneLine.size())));
    } else {
        m_ui.Picture1->setDrawWidth(3);
        const int count = m_state.LineCount();
        std::vector<bool> keep(static_cast<std::size_t>(count), true);
        for (int i = 0; i < count; ++i) {
            const AxialLine line = m_state.Lines[static_cast<std::size_t>(i)];
            drawLineOnMapAndPreview(line, Black, White);
            const bool correct = m_dialogs.askYesNo(this, QStringLiteral("Checking Each Axial Line"),
                                                    QStringLiteral("Is the Position of the Axial Line Correct?"));
            if (!correct) {
                keep[static_cast<std::size_t>(i)] = false;
                drawLineOnMapAndPreview(line, Red, Red);
            }
        }

        if (m_dialogs.askYesNo(this, QStringLiteral("Deleting Line"),
                               QStringLiteral("Do You Want to Delete the Incorrect Axial Lines?"))) {
            // One step that can be undone; it also marks the junctions stale,
            // so the next analysis finds those of the lines that are left.
            // The check draws the result itself.
            m_showChanges = false;
            m_document->keepLines(keep);
            m_showChanges = true;
        }

        // The clean map, then the kept lines over it, still 3 pixels wide.
        m_ui.frmBasicMap->take(*m_ui.Picture1);
        drawLinesOnMapAndPreview(m_state.Lines, Black, White);

        m_ui.Text1->setText(countText(m_state.LineCount()));
        if (m_state.LineCount() == 0)
            m_ui.Text2->setText(QStringLiteral("0"));
        lineCountChanged();
    }

    m_ui.Picture1->setDrawWidth(1);
    for (QTextEdit *box : {m_ui.Text3, m_ui.Text5, m_ui.Text6, m_ui.Text7})
        box->clear();
}

void Form1::Command5_Click()
{
    if (!keepChangesBefore(QStringLiteral("Clear and Reload")))
        return;
    newDrawing({}, QStringLiteral("Clear and Reload"));
}

void Form1::newDrawing(std::vector<AxialLine> lines, const QString &step, std::vector<Unlink> unlinks)
{
    setGuidance(m_ui.Text3, 12,
                QStringLiteral("This is a New Project Where You Can Start Redrawing the Axial Map Again."));
    for (ResultWindow *window : {m_ui.Form3.data(), m_ui.Form4.data(), m_ui.Form5.data()}) {
        if (window) {
            window->Picture1->clearPicture();
            window->Picture1->setBackColor(Qt::black);
        }
    }
    // Closing deletes a result window; the next analysis makes it afresh.
    for (ResultWindow *window : {m_ui.Form3.data(), m_ui.Form4.data(), m_ui.Form5.data()}) {
        if (window)
            window->close();
    }
    m_ui.Form3 = nullptr;
    m_ui.Form4 = nullptr;
    m_ui.Form5 = nullptr;
    m_segments.reset();

    // One step that can be undone: the lines, junctions, unlinks and values
    // go, the new lines come; the map shows them on the clean base map.
    m_ui.Text1->clear();
    m_ui.Text2->clear();
    m_document->replaceDrawing(std::move(lines), std::move(unlinks), step);
    m_ui.guidance->clearAdvice();
}

} // namespace vesk
