// The two analyses and their colour maps.

#include "windows/form1.h"

#include "analysis/accessibility_analysis.h"
#include "export/records.h"
#include "maps/colour_legend.h"
#include "maps/plot_columns.h"
#include "maps/result_drawing.h"
#include "platform/picture_box.h"
#include "windows/picture_store.h"
#include "windows/result_window.h"

#include <QProgressBar>
#include <QTextEdit>

namespace vesk {

namespace {
const QString InputWarning = QStringLiteral("Data Input Warning");

// The values a colour map of n items draws: 0 for any never analysed.
std::vector<float> valuesOfItems(const std::vector<float> &stored, int n)
{
    std::vector<float> values(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 1; i <= n; ++i)
        values[static_cast<std::size_t>(i - 1)] = valueAt(stored, i);
    return values;
}
constexpr int ProgressThreshold = 30; // items beyond which the bar shows
} // namespace

ResultWindow &Form1::resultWindow(bool axial)
{
    QPointer<ResultWindow> &window = axial ? Form3 : Form4;
    if (!window) {
        // The score file holds one value per item as the values stand when it
        // is saved; an item never analysed has 0.
        auto scores = [this, axial] {
            const int n = axial ? m_state.LineCount() : m_state.JunctionCount();
            const std::vector<float> &stored = axial ? m_state.LineAccess : m_state.JunctionAccess;
            std::vector<float> values(static_cast<std::size_t>(n));
            for (int i = 1; i <= n; ++i)
                values[static_cast<std::size_t>(i - 1)] = valueAt(stored, i);
            return scoreRecords(values);
        };
        window = new ResultWindow(axial ? ResultWindow::Kind::Axial : ResultWindow::Kind::Junctions, m_dialogs,
                                  axial ? Command9 : Command11, scores,
                                  [this]() -> PictureStore & { return pictureStore(); });
        if (axial)
            window->setPlotData([this] { return ResultWindow::PlotData{axialPlotColumns(m_state), m_state.Lines}; });
    }
    return *window;
}

PictureStore &Form1::pictureStore()
{
    if (!frmPictureStore)
        frmPictureStore = new PictureStore(QStringLiteral("frmPictureStore"), this);
    return *frmPictureStore;
}

void Form1::startProgress(int items)
{
    ProgressBar1->setValue(1);
    if (items > ProgressThreshold) {
        ProgressBar1->show();
        ProgressBar1->setMaximum(items + 1);
        ProgressBar1->setMinimum(1);
        ProgressBar1->setValue(1);
    }
}

void Form1::showProgress(std::size_t done, std::size_t total, int items)
{
    // One step per depth level in the original count: from 1 up to n.
    if (total == 0 || items < 2)
        return;
    const int value = 1 + static_cast<int>((done * static_cast<std::size_t>(items - 1)) / total);
    if (value == ProgressBar1->value())
        return;
    ProgressBar1->setValue(value);
    // The analysis holds the thread; paint the bar now rather than after it.
    if (ProgressBar1->isVisible())
        ProgressBar1->repaint();
}

void Form1::Command3_Click()
{
    setGuidance(Text3, 12,
                QStringLiteral("In the New Window, We Show the Integration/Access Values of Each Axial Line."));
    setGuidance(Text5, 10,
                QStringLiteral("The integration or access values represent 'how close' one line is to all "
                               "others, ie: proximity or accessibility"));
    setGuidance(Text6, 10, QStringLiteral("This is the concept of depth used in space syntax"));
    setGuidance(Text7, 10,
                QStringLiteral("It is the number of twists in each street segment from one line to any other "
                               "summed over all lines. It can be computed for a fixed number N of lines away "
                               "from the line in question"));
    if (m_state.JunctionsFound == 0)
        Command2_Click();

    const int n = m_state.LineCount();
    if (n == 1) {
        m_dialogs.message(this, InputWarning, QStringLiteral("Only one axial line - enter more"));
    } else {
        startProgress(n);
        const AnalysisResult result = analyseAxialLines(
            n, m_state.Junctions, [this, n](std::size_t done, std::size_t total) { showProgress(done, total, n); });
        ProgressBar1->hide();

        for (std::size_t i = 0; i < result.unconnected.size(); ++i) {
            m_dialogs.message(this, InputWarning,
                              QStringLiteral("I think you have an axial line disconnected from the rest of the "
                                             "system, I will proceed anyway"));
        }
        storeValues(m_state.Access, result.values);
        storeValues(m_state.LineAccess, result.values);

        ResultWindow &window = resultWindow(true);
        window.showAtMapSize(Picture1->widthTwips(), Picture1->heightTwips());
        window.drawItems(axialAnalysisDrawing(m_state.Lines, result.values));
        window.Picture1->showWholeMap();
    }
    Picture1->setDrawWidth(1);
}

void Form1::Command4_Click()
{
    setGuidance(Text3, 12,
                QStringLiteral("In this Window, We Show the Integration/Access Values of Each Junction/Node."));
    setGuidance(Text5, 10,
                QStringLiteral("The integration values represent 'how close' one junction is to all others, ie: "
                               "proximity/accessibility"));
    setGuidance(Text6, 10, QStringLiteral("This is the same as the concept of depth in space syntax"));
    setGuidance(Text7, 10,
                QStringLiteral("It is the number of junctions from one junction to any other summed over all "
                               "junctions. It can be computed for a fixed number N of junctions away from the "
                               "junction in question"));
    if (m_state.JunctionsFound == 0)
        Command2_Click();

    const int n = m_state.JunctionCount();
    if (n == 1) {
        m_dialogs.message(this, InputWarning,
                          QStringLiteral("Only one junction/node - enter more axial lines if you need this function"));
    } else {
        startProgress(n);
        const AnalysisResult result = analyseJunctions(
            m_state.LineCount(), m_state.Junctions,
            [this, n](std::size_t done, std::size_t total) { showProgress(done, total, n); });
        ProgressBar1->hide();

        storeValues(m_state.Access, result.values);
        storeValues(m_state.JunctionAccess, result.values);

        ResultWindow &window = resultWindow(false);
        window.showAtMapSize(Picture1->widthTwips(), Picture1->heightTwips());
        window.drawItems(junctionAnalysisDrawing(m_state.Lines, m_state.Junctions, result.values));
        window.Picture1->showWholeMap();
    }
    Picture1->setDrawWidth(1);
}

void Form1::Command9_Click()
{
    if (Form3) {
        const std::span<const float> values(m_state.LineAccess);
        Form3->drawItems(axialColourMap(m_state.Lines, values));
        Form3->setLegend(colourLegend("Integration of Axial Lines", valuesOfItems(m_state.LineAccess, m_state.LineCount())));
    }
    Picture1->setDrawWidth(1);
}

void Form1::Command11_Click()
{
    if (Form4) {
        const std::span<const float> values(m_state.JunctionAccess);
        Form4->drawItems(junctionColourMap(m_state.Lines, m_state.Junctions, values));
        Form4->setLegend(colourLegend("Integration of Junctions",
                                      valuesOfItems(m_state.JunctionAccess, m_state.JunctionCount())));
    }
    Picture1->setDrawWidth(1);
}

} // namespace vesk
