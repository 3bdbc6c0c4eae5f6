// The mouse in the map window: a rubber-band line while a button is held, a
// stored line at its release.

#include "windows/form1.h"

#include "platform/picture_box.h"
#include "windows/colours.h"
#include "windows/guidance_panel.h"

#include <QLineEdit>
#include <QTextEdit>

#include <vector>

namespace vesk {

void Form1::Picture1_MouseDown(int button, int, float x, float y)
{
    // One line at a time: another button pressed during a drag would start a
    // second line over the first and lose the saved draw mode.
    if (m_state.Drawing != 0)
        return;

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
    if (m_state.Drawing == 0)
        return;
    m_ui.Picture1->drawLine(m_state.X1, m_state.Y1, m_state.X2, m_state.Y2);
    m_state.X2 = x;
    m_state.Y2 = y;
    m_ui.Picture1->drawLine(m_state.X1, m_state.Y1, m_state.X2, m_state.Y2);
}

void Form1::Picture1_MouseUp(int button, int, float, float)
{
    // The release of a button pressed during the drag is not the drag's end.
    if (m_state.Drawing == 0 || button != m_dragButton)
        return;
    m_state.Drawing = 0;
    m_dragButton = 0;
    m_ui.Picture1->drawLine(m_state.X1, m_state.Y1, m_state.X2, m_state.Y2);
    m_ui.Picture1->setDrawMode(static_cast<PictureBox::DrawMode>(m_state.SavedDrawMode));
    m_ui.Picture1->setForeColor(colours::Black);
    m_ui.Picture1->drawLine(m_state.X1, m_state.Y1, m_state.X2, m_state.Y2);

    const float scale = m_state.PreviewScale;
    const float px1 = m_state.X1 * scale;
    const float py1 = m_state.Y1 * scale;
    const float px2 = m_state.X2 * scale;
    const float py2 = m_state.Y2 * scale;
    m_ui.Picture2->setForeColor(colours::White);
    m_ui.Picture2->drawLine(px1, py1, px2, py2);

    m_state.Lines.push_back({m_state.X1, m_state.Y1, m_state.X2, m_state.Y2});
    m_ui.Text1->setText(countText(m_state.LineCount()));
    m_ui.Text3->clear();
    lineCountChanged();
}

void Form1::drawLineOnMapAndPreview(const AxialLine &line, const QColor &mapColour, const QColor &previewColour)
{
    const float scale = m_state.PreviewScale;
    m_ui.Picture1->drawLine(line.x1, line.y1, line.x2, line.y2, mapColour);
    m_ui.Picture2->drawLine(line.x1 * scale, line.y1 * scale, line.x2 * scale, line.y2 * scale, previewColour);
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
}

} // namespace vesk
