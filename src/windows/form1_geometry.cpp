// The commands on the drawing's geometry: Street Intersections, the line
// check and Clear and Reload.

#include "windows/form1.h"

#include "geometry/junction_finder.h"
#include "geometry/line_check.h"
#include "platform/picture_box.h"
#include "windows/colours.h"
#include "windows/picture_store.h"
#include "windows/result_window.h"

#include <QLineEdit>
#include <QTextEdit>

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
    setGuidance(Text3, 12,
                QStringLiteral("In this Window, We Show the Intersections of Each Axial Lines with Every Other."));
    setGuidance(Text5, 10,
                QStringLiteral("Street intersections occur where axial lines cross. The biggest problem is where "
                               "you get more than two lines intersecting"));
    setGuidance(Text6, 10, QStringLiteral("In such a case you need to be careful and if necessary, redraw"));
    Text7->clear();
    Picture1->setDrawWidth(1);

    m_state.Junctions = findJunctions(m_state.Lines);
    // The count box shows the last count reached and keeps its text when
    // there is none.
    if (m_state.JunctionCount() > 0)
        Text2->setText(countText(m_state.JunctionCount()));

    Picture1->setFillStyle(PictureBox::FillStyle::Solid);
    Picture1->setFillColor(Blue);
    Picture1->setDrawWidth(1);
    for (const Junction &junction : m_state.Junctions)
        Picture1->drawCircle(junction.x, junction.y, JunctionMarkRadius, White);

    // The incidence follows from each junction's two lines; nothing else to
    // rebuild.
    m_state.JunctionsFound = 1;
}

void Form1::Command1_Click()
{
    setGuidance(Text3, 12,
                QStringLiteral("You Are Checking All Axial Lines for Correct Position and If Not, Redrawing."));
    setGuidance(Text5, 10,
                QStringLiteral("If a line is in the wrong position then you should respond to the request and "
                               "cancel/delete it."));
    setGuidance(Text6, 10,
                QStringLiteral("You should delete lines that do not intersect correctly and redraw them."));
    setGuidance(Text7, 10,
                QStringLiteral("If you get a disconnected line message later, then this probably means you have "
                               "unwittingly clicked the mouse in the drawing window and located a point - "
                               "ignore it"));
    Picture2->clearPicture();

    if (m_state.LineCount() == 1) {
        m_dialogs.message(this, QStringLiteral("Data Input Warning"), QStringLiteral("Only one axial line - enter more"));
    } else {
        Picture1->setDrawWidth(3);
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
            // Also marks the junctions stale, so the next analysis finds
            // those of the lines that are left.
            deleteRejectedLines(m_state, keep);
        }

        // The clean map, then the kept lines over it, still 3 pixels wide.
        frmBasicMap->take(*Picture1);
        for (const AxialLine &line : m_state.Lines)
            drawLineOnMapAndPreview(line, Black, White);

        Text1->setText(countText(m_state.LineCount()));
        if (m_state.LineCount() == 0) {
            Text2->setText(QStringLiteral("0"));
            m_state.Junctions.clear();
        }
        lineCountChanged();
    }

    Picture1->setDrawWidth(1);
    for (QTextEdit *box : {Text3, Text5, Text6, Text7})
        box->clear();
}

void Form1::Command5_Click()
{
    setGuidance(Text3, 12,
                QStringLiteral("This is a New Project Where You Can Start Redrawing the Axial Map Again."));
    frmBasicMap->take(*Picture1);

    m_state.reset();
    Text1->clear();
    Text2->clear();
    lineCountChanged();

    for (ResultWindow *window : {Form3.data(), Form4.data()}) {
        if (window) {
            window->Picture1->clearPicture();
            window->Picture1->setBackColor(Qt::black);
        }
    }
    Picture2->clearPicture();
    // Closing deletes a result window; the next analysis makes it afresh.
    for (ResultWindow *window : {Form3.data(), Form4.data()}) {
        if (window)
            window->close();
    }
    Form3 = nullptr;
    Form4 = nullptr;
    for (QTextEdit *box : {Text5, Text6, Text7})
        box->clear();
}

} // namespace vesk
