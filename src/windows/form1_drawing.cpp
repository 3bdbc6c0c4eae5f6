// The mouse in the map window: a rubber-band line while a button is held, a
// stored line at its release.

#include "windows/form1.h"

#include "platform/picture_box.h"
#include "windows/colours.h"
#include "windows/drawing_document.h"
#include "windows/guidance_panel.h"
#include "windows/map_check_window.h"
#include "windows/picture_store.h"
#include "windows/result_window.h"

#include <QLineEdit>
#include <QTextEdit>

#include <vector>

namespace vesk {

void Form1::Picture1_MouseDown(int button, int shift, float x, float y)
{
    // One line at a time: another button pressed during a drag would start a
    // second line over the first and lose the saved draw mode.
    if (m_state.Drawing != 0)
        return;
    if (!m_ui.mnuDrawMode->isChecked()) {
        editMouseDown(button, shift, x, y);
        return;
    }

    setGuidance(m_ui.Text3, 12, QStringLiteral("This is the Map Window Where You Draw Axial Lines Using the Mouse."));
    m_ui.guidance->clearAdvice();
    m_state.JunctionsFound = 0;
    m_state.Drawing = -1;
    m_dragButton = button;
    m_state.SavedDrawMode = static_cast<int>(m_ui.Picture1->drawMode());
    m_ui.Picture1->setDrawMode(PictureBox::DrawMode::Invert);
    m_state.X1 = x;
    m_state.Y1 = y;
    m_state.X2 = x;
    m_state.Y2 = y;
    m_ui.Picture1->drawLine(m_state.X1, m_state.Y1, m_state.X2, m_state.Y2);
}

void Form1::Picture1_MouseMove(int, int, float x, float y)
{
    if (m_state.Drawing == 0) {
        editMouseMove(x, y);
        return;
    }
    m_ui.Picture1->drawLine(m_state.X1, m_state.Y1, m_state.X2, m_state.Y2);
    const QPointF end = snappedEnd(m_state.X1, m_state.Y1, x, y, 0);
    m_state.X2 = static_cast<float>(end.x());
    m_state.Y2 = static_cast<float>(end.y());
    m_ui.Picture1->drawLine(m_state.X1, m_state.Y1, m_state.X2, m_state.Y2);
}

void Form1::Picture1_MouseUp(int button, int, float x, float y)
{
    if (m_state.Drawing == 0 && m_dragButton == 0) {
        editMouseUp(x, y);
        return;
    }
    // The release of a button pressed during the drag is not the drag's end.
    if (m_state.Drawing == 0 || button != m_dragButton)
        return;
    m_state.Drawing = 0;
    m_dragButton = 0;
    m_ui.Picture1->drawLine(m_state.X1, m_state.Y1, m_state.X2, m_state.Y2);
    m_ui.Picture1->setDrawMode(static_cast<PictureBox::DrawMode>(m_state.SavedDrawMode));
    m_ui.Picture1->setForeColor(colours::Black);
    m_ui.Picture2->setForeColor(colours::White);
    if (m_ui.mnuSnap->isChecked()) {
        // The start meets what it was drawn from, now that the line has a direction.
        const QPointF start = snappedEnd(m_state.X2, m_state.Y2, m_state.X1, m_state.Y1, 0);
        m_state.X1 = static_cast<float>(start.x());
        m_state.Y1 = static_cast<float>(start.y());
        m_snapMarker.reset();
        showEditMarks();
    }

    // The document draws the new line on the map and in the preview.
    m_ui.Text3->clear();
    m_document->addLine({m_state.X1, m_state.Y1, m_state.X2, m_state.Y2});
}

void Form1::linesAppended(int firstNumber)
{
    const std::span<const AxialLine> added =
        std::span<const AxialLine>(m_state.Lines).subspan(static_cast<std::size_t>(firstNumber - 1));
    if (added.size() == 1)
        drawLineOnMapAndPreview(added.front(), colours::Black, colours::White);
    else
        drawLinesOnMapAndPreview(added, colours::Black, colours::White);
    markResultsEarlier();
    // The junction box keeps what it showed, as after any line drawn.
    m_ui.Text1->setText(countText(m_state.LineCount()));
    lineCountChanged();
}

void Form1::drawingChanged()
{
    if (m_checkWindow)
        m_checkWindow->close();
    markResultsEarlier();
    std::erase_if(m_selection, [this](int number) { return number > m_state.LineCount(); });
    m_ui.mnuDelete->setEnabled(!m_selection.empty());
    m_editDrag = {};
    if (!m_showChanges)
        return;
    // The clean map and an empty preview, then the lines and their marks.
    m_ui.frmBasicMap->take(*m_ui.Picture1);
    m_ui.Picture2->clearPicture();
    m_ui.Picture1->setDrawWidth(1);
    drawLinesOnMapAndPreview(m_state.Lines, colours::Black, colours::White);
    showCounts();
    showEditMarks();
}

void Form1::markResultsEarlier()
{
    for (ResultWindow *window : {m_ui.Form3.data(), m_ui.Form4.data(), m_ui.Form5.data()}) {
        if (window)
            window->setShowsEarlierDrawing(true);
    }
}

void Form1::showCounts()
{
    // The count boxes follow the tables; with no line left both are empty,
    // as before the first line. The junction box shows a count only once
    // junctions have been counted.
    if (m_state.LineCount() > 0) {
        m_ui.Text1->setText(countText(m_state.LineCount()));
        if (!m_ui.Text2->text().isEmpty())
            m_ui.Text2->setText(countText(m_state.JunctionCount()));
    } else {
        m_ui.Text1->clear();
        m_ui.Text2->clear();
    }
    lineCountChanged();
}

void Form1::drawLineOnMapAndPreview(const AxialLine &line, const QColor &mapColour, const QColor &previewColour)
{
    const float scale = m_state.PreviewScale;
    m_ui.Picture1->drawLine(line.x1, line.y1, line.x2, line.y2, mapColour);
    m_ui.Picture2->drawLine(line.x1 * scale, line.y1 * scale, line.x2 * scale, line.y2 * scale, previewColour);
    m_ui.Picture2->showWholeMap();
}

void Form1::drawLinesOnMapAndPreview(std::span<const AxialLine> lines, const QColor &mapColour,
                                     const QColor &previewColour)
{
    // Each picture's own pen, as drawing the lines one by one would use it.
    const float scale = m_state.PreviewScale;
    const int mapWidth = m_ui.Picture1->drawWidth();
    const int previewWidth = m_ui.Picture2->drawWidth();
    std::vector<PictureBox::Segment> map, preview;
    map.reserve(lines.size());
    preview.reserve(lines.size());
    for (const AxialLine &l : lines) {
        map.push_back({l.x1, l.y1, l.x2, l.y2, mapColour, mapWidth});
        preview.push_back({l.x1 * scale, l.y1 * scale, l.x2 * scale, l.y2 * scale, previewColour, previewWidth});
    }
    m_ui.Picture1->drawSegments(map);
    m_ui.Picture2->drawSegments(preview);
    // The preview keeps its scale while the drawing fits it, and else shows
    // the whole drawing smaller.
    m_ui.Picture2->showWholeMap();
}

} // namespace vesk
