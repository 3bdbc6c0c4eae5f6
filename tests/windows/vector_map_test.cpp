#include "form1_test_fixture.h"

#include "windows/vector_map.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

constexpr double DotsPerMm = 10; // renderings at 254 dpi

class VectorMapTest : public Form1Test
{
protected:
    // Runs a renderer; false (with the reason recorded) when it failed.
    bool run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }

    // The share of the window's plain pixels (a 3 x 3 patch of one colour)
    // that the page shows in that colour where the map lies on it; with
    // drawnOnly, only those not of the black ground (lines and legend).
    static double agreement(const QImage &window, const QImage &page, const QRectF &placeMm, bool drawnOnly)
    {
        const double sx = placeMm.width() / window.width() * DotsPerMm;
        const double sy = placeMm.height() / window.height() * DotsPerMm;
        int plain = 0, agreeing = 0;
        for (int y = 1; y < window.height() - 1; y += 2) {
            for (int x = 1; x < window.width() - 1; x += 2) {
                const QRgb c = window.pixel(x, y);
                bool uniform = true;
                for (int dy = -1; dy <= 1 && uniform; ++dy)
                    for (int dx = -1; dx <= 1 && uniform; ++dx)
                        uniform = window.pixel(x + dx, y + dy) == c;
                if (!uniform || (drawnOnly && c == Black))
                    continue;
                ++plain;
                const QRgb p = page.pixel(int(placeMm.left() * DotsPerMm + (x + 0.5) * sx),
                                          int(placeMm.top() * DotsPerMm + (y + 0.5) * sy));
                agreeing += std::abs(qRed(p) - qRed(c)) <= 40 && std::abs(qGreen(p) - qGreen(c)) <= 40
                            && std::abs(qBlue(p) - qBlue(c)) <= 40;
            }
        }
        return plain == 0 ? 0.0 : double(agreeing) / plain;
    }

    QTemporaryDir folder;
};

TEST_F(VectorMapTest, ColourMapWithLegendAsSvgAndPdfRendersAsTheWindowShowsIt)
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (rsvg.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "needs rsvg-convert and pdftoppm (librsvg2-bin, poppler-utils)";

    openBothResultWindows();
    ResultWindow *window = form->ui().Form3;
    window->mnuSyntax_Click();
    window->mnuLegend->trigger();
    // Zoomed a little, so the drawing follows the view, not the 1:1 image.
    window->Picture1->zoomBy(1.25);
    const QImage shown = window->Picture1->shownImage();
    QAction *drawing = window->findChild<QAction *>(QStringLiteral("mnuDrawing"));
    ASSERT_TRUE(drawing);

    // SVG on A4 (No), PDF on A3 (Yes).
    const QString svg = folder.filePath("colour map.svg");
    dialogs.chooseSave(folder.filePath("colour map")).answerNo();
    drawing->trigger();
    ASSERT_TRUE(QFile::exists(svg)) << "\".svg\" is added to a bare name";
    const QString pdf = folder.filePath("colour map.pdf");
    dialogs.chooseSave(pdf).answerYes();
    drawing->trigger();
    ASSERT_TRUE(QFile::exists(pdf));

    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QByteArray svgText = svgFile.readAll();
    EXPECT_TRUE(svgText.contains("<svg width=\"210mm\" height=\"297mm\"")) << "sized for A4: "
                                                                           << svgText.left(200).toStdString();
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdfFile.readAll().contains("/FontFile")) << "the title's font is embedded";

    ASSERT_TRUE(run(rsvg, {"--dpi-x", "254", "--dpi-y", "254", "-f", "png", "-o", folder.filePath("svg.png"), svg}));
    ASSERT_TRUE(run(pdftoppm, {"-r", "254", "-png", "-singlefile", pdf, folder.filePath("pdf")}));
    const QImage svgPage(folder.filePath("svg.png"));
    const QImage pdfPage(folder.filePath("pdf.png"));
    ASSERT_FALSE(svgPage.isNull());
    ASSERT_FALSE(pdfPage.isNull());
    EXPECT_NEAR(svgPage.width(), 2100, 2);
    EXPECT_NEAR(pdfPage.height(), 4200, 2) << "A3 upright at 254 dpi";

    const QSizeF map(shown.size());
    // The window cuts the zoomed map off at its edges; so must the page, below
    // the title: nothing but white (or nothing at all) around the map's place.
    const auto drawnOutside = [](const QImage &page, const QRectF &placeMm) {
        const QRectF kept = placeMm.adjusted(-0.2, -0.2, 0.2, 0.2);
        int drawn = 0;
        for (int y = int(placeMm.top() * DotsPerMm); y < page.height(); y += 3)
            for (int x = 0; x < page.width(); x += 3) {
                const QRgb p = page.pixel(x, y);
                drawn += !kept.contains(QPointF(x / DotsPerMm, y / DotsPerMm)) && qAlpha(p) != 0
                         && (p & 0xffffffu) != 0xffffffu;
            }
        return drawn;
    };
    EXPECT_EQ(drawnOutside(svgPage.convertToFormat(QImage::Format_ARGB32),
                           vector_map::mapPlace(vector_map::Page::A4, map)),
              0);
    EXPECT_EQ(drawnOutside(pdfPage.convertToFormat(QImage::Format_ARGB32),
                           vector_map::mapPlace(vector_map::Page::A3, map)),
              0);
    for (const bool drawnOnly : {false, true}) {
        EXPECT_GT(agreement(shown, svgPage.convertToFormat(QImage::Format_RGB32),
                            vector_map::mapPlace(vector_map::Page::A4, map), drawnOnly),
                  0.97)
            << drawnOnly;
        EXPECT_GT(agreement(shown, pdfPage.convertToFormat(QImage::Format_RGB32),
                            vector_map::mapPlace(vector_map::Page::A3, map), drawnOnly),
                  0.97)
            << drawnOnly;
    }
}

TEST_F(VectorMapTest, MainWindowSavesItsMapAsADrawingAndAFailureNamesTheFile)
{
    drawLines({{300, 1500, 3000, 1500}});
    QAction *drawing = form->findChild<QAction *>(QStringLiteral("mnuDrawing"));
    ASSERT_TRUE(drawing);
    const QString svg = folder.filePath("map.svg");
    dialogs.chooseSave(svg).answerNo();
    drawing->trigger();
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("<image")) << "the base map goes in as a picture";
    EXPECT_TRUE(text.contains("<title>Axial Map</title>"));

    dialogs.clearShown();
    dialogs.chooseSave(folder.filePath("no such folder/map.pdf")).answerNo();
    drawing->trigger();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_TRUE(dialogs.shown().back().text.contains(QStringLiteral("no such folder"))) << "names the file";
}

} // namespace
} // namespace vesk::test
