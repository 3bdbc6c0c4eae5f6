/*
 * Saves maps as SVG and PDF through the mnuDrawing command, then checks the files' text and, where
 * rsvg-convert and pdftoppm are at hand, the pages they render to. Each drawing needs an answer to
 * the print settings and a save path, queued before the command is triggered. The vector_map
 * functions give places on the page in millimetres, which the tests turn into pixels to find the
 * map, its frame and what lies below it. Tests that need a renderer skip themselves when it is not
 * installed.
 */
#include "form1_test_fixture.h"

#include "layer_fixtures.h"
#include "windows/vector_map.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <tuple>

namespace vesk::test {
namespace {

// 254 / 25.4 = 10, so A4's 210 mm come to 2100 pixels and A3's 420 mm to 4200. The resolution
// passed to the renderers has to match this.
constexpr double DotsPerMm = 10; // renderings at 254 dpi

class VectorMapTest : public Form1Test
{
protected:
    // Runs a renderer; false (with the reason recorded) when it failed.
    bool run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        // A program that cannot start or runs longer than a minute fails here too. ADD_FAILURE
        // does not leave the function, so false is returned for the caller to stop on.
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
        // Page pixels for one window pixel: a window 400 pixels wide laid over 190 mm gives 190 /
        // 400 * 10 = 4.75.
        const double sx = placeMm.width() / window.width() * DotsPerMm;
        const double sy = placeMm.height() / window.height() * DotsPerMm;
        int plain = 0, agreeing = 0;
        // Starting at 1 and stopping one short of the edge keeps the 3 x 3 patch inside the image;
        // every other pixel is sample enough.
        for (int y = 1; y < window.height() - 1; y += 2) {
            for (int x = 1; x < window.width() - 1; x += 2) {
                const QRgb c = window.pixel(x, y);
                bool uniform = true;
                // Pixels at the edge of a line or letter are left out, since the renderers smooth
                // edges their own way and a fair drawing would differ there.
                for (int dy = -1; dy <= 1 && uniform; ++dy)
                    for (int dx = -1; dx <= 1 && uniform; ++dx)
                        uniform = window.pixel(x + dx, y + dy) == c;
                if (!uniform || (drawnOnly && c == Black))
                    continue;
                ++plain;
                // The half takes the middle of the window's pixel, so the page is read well inside
                // the spot that pixel covers.
                const QRgb p = page.pixel(int(placeMm.left() * DotsPerMm + (x + 0.5) * sx),
                                          int(placeMm.top() * DotsPerMm + (y + 0.5) * sy));
                // Each channel may be off by 40, which allows for smoothing and for colour
                // conversion in the renderers.
                agreeing += std::abs(qRed(p) - qRed(c)) <= 40 && std::abs(qGreen(p) - qGreen(c)) <= 40
                            && std::abs(qBlue(p) - qBlue(c)) <= 40;
            }
        }
        // With nothing to compare the share is 0, so an empty window fails the test instead of
        // dividing by zero.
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
    // The legend command starts out disabled, and triggering a disabled action does nothing, so
    // the colour map is asked for first.
    window->mnuSyntax_Click();
    window->mnuLegend->trigger();
    // Zoomed a little, so the drawing follows the view, not the 1:1 image.
    window->Picture1->zoomBy(1.25);
    // Taken before the line is marked further down, as the mark would show in this image but not
    // on the page.
    const QImage shown = window->Picture1->shownImage();
    QAction *drawing = window->findChild<QAction *>(QStringLiteral("mnuDrawing"));
    ASSERT_TRUE(drawing);

    // SVG on A4, PDF on A3, both on a black page as the window shows the map;
    // a dot's mark on the screen does not go on the page.
    PrintSettings a4;
    a4.blackBackground = true;
    a4.title = QStringLiteral("Integration of Axial Lines");
    PrintSettings a3 = a4;
    a3.paper = PrintSettings::Paper::A3;
    const QString svg = folder.filePath("colour map.svg");
    // The function changes the settings the window proposes, so the proposed title and orientation
    // stay; they must agree with a4, by which the page is measured later. The PDF's answer
    // replaces them all with a3.
    dialogs.answerPrint([](PrintSettings &s) { s.blackBackground = true; }).chooseSave(folder.filePath("colour map"));
    drawing->trigger();
    ASSERT_TRUE(QFile::exists(svg)) << "\".svg\" is added to a bare name";
    EXPECT_EQ(dialogs.proposedPrint().title, a4.title) << "named after the map's measure";
    EXPECT_FALSE(dialogs.proposedPrint().landscape) << "a square window: upright";
    const QString pdf = folder.filePath("colour map.pdf");
    dialogs.answerPrint([&](PrintSettings &s) { s = a3; }).chooseSave(pdf);
    drawing->trigger();
    ASSERT_TRUE(QFile::exists(pdf));
    window->markLine(form->state().Lines[1]);
    const QString marked = folder.filePath("marked.svg");
    dialogs.answerPrint([](PrintSettings &s) { s.blackBackground = true; }).chooseSave(marked);
    drawing->trigger();
    QFile markedFile(marked), plainFile(svg);
    ASSERT_TRUE(markedFile.open(QIODevice::ReadOnly) && plainFile.open(QIODevice::ReadOnly));
    // The same view and settings give the same bytes, so a single extra stroke for the mark would
    // show.
    EXPECT_EQ(markedFile.readAll(), plainFile.readAll()) << "the mark of a chosen dot is left out";

    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QByteArray svgText = svgFile.readAll();
    EXPECT_TRUE(svgText.contains("<svg width=\"210mm\" height=\"297mm\""))
        << "sized for A4: " << svgText.left(200).toStdString();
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
    // The frame fills the page between the margins, below the title, and cuts
    // the map off at its edges: nothing but the page's black around it.
    const auto drawnOutside = [](const QImage &page, const QRectF &frameMm) {
        // The frame is widened by 0.2 mm, 2 pixels, so that smoothing along its edge does not
        // count as drawing outside it.
        const QRectF kept = frameMm.adjusted(-0.2, -0.2, 0.2, 0.2);
        int drawn = 0;
        // Rows above the frame are not searched, because the title stands there.
        for (int y = int(frameMm.top() * DotsPerMm); y < page.height(); y += 3)
            for (int x = 0; x < page.width(); x += 3) {
                const QRgb p = page.pixel(x, y);
                // The mask drops the alpha byte, which is set even for black.
                drawn += !kept.contains(QPointF(x / DotsPerMm, y / DotsPerMm)) && (p & 0xffffffu) != 0;
            }
        return drawn;
    };
    for (const auto &[name, page, settings] : {std::tuple{"svg", &svgPage, a4}, std::tuple{"pdf", &pdfPage, a3}}) {
        const QImage rgb = page->convertToFormat(QImage::Format_RGB32);
        const QRectF frame = vector_map::mapFrame(settings, false);
        // A margin of 10 mm on either side: an A4 page leaves 210 - 20 = 190 mm.
        EXPECT_NEAR(frame.width(), vector_map::pageSize(settings).width() - 20, 1e-9) << name;
        EXPECT_EQ(drawnOutside(rgb, frame), 0) << name;
        // Over all plain pixels the black ground could hide lines that are missing or misplaced,
        // so the drawn ones are also judged alone.
        for (const bool drawnOnly : {false, true})
            EXPECT_GT(agreement(shown, rgb, vector_map::mapPlace(settings, false, map), drawnOnly), 0.97)
                << name << ", " << drawnOnly;
    }
}

TEST(ScaleBarTest, IsOneTwoOrFiveTimesAPowerOfTenWithinAFifthOfTheWidth)
{
    // At 1 metre to the mm, 190 mm span 190 m, a fifth is 38 and the largest step within it is 20.
    // At 2.63 the fifth is 99.94, just short of 100, so the bar drops to 50.
    const struct {
        double metresPerMm, widthMm, metres;
    } cases[] = {{1, 190, 20}, {10, 190, 200}, {0.5, 190, 10}, {3, 190, 100}, {2.63, 190, 50}, {100, 277, 5000}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(vector_map::scaleBarMetres(c.metresPerMm, c.widthMm), c.metres) << c.metresPerMm;
}

TEST_F(VectorMapTest, MainWindowSavesItsMapAsADrawingAndAFailureNamesTheFile)
{
    drawLines({{300, 1500, 3000, 1500}});
    QAction *drawing = form->findChild<QAction *>(QStringLiteral("mnuDrawing"));
    ASSERT_TRUE(drawing);
    const QString svg = folder.filePath("map.svg");
    // Called with no function, answerPrint accepts the settings as proposed.
    dialogs.answerPrint().chooseSave(svg);
    drawing->trigger();
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("<image")) << "the base map goes in as a picture";
    EXPECT_TRUE(text.contains("<title>Axial Map</title>"));

    dialogs.clearShown();
    dialogs.answerPrint().chooseSave(folder.filePath("no such folder/map.pdf"));
    drawing->trigger();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_TRUE(dialogs.shown().back().text.contains(QStringLiteral("no such folder"))) << "names the file";

    // Cancel in the print settings: no save dialog, nothing written.
    dialogs.clearShown();
    dialogs.cancelPrint();
    drawing->trigger();
    // The print settings are the only thing shown, so the save dialog never came up.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::Print);
}

// A map on real ground gets a scale bar and a north arrow below its frame; a
// drawing of the window's own does not, and its frame reaches further down.
TEST_F(VectorMapTest, AMapOnTheGroundHasAScaleBarAndANorthArrow)
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (rsvg.isEmpty())
        GTEST_SKIP() << "needs rsvg-convert (librsvg2-bin)";
    QAction *drawing = form->findChild<QAction *>(QStringLiteral("mnuDrawing"));
    ASSERT_TRUE(drawing);
    PrintSettings settings;
    settings.title = QStringLiteral("Axial Map");
    // Ink in the band between the frame with a scale bar and the page's margin.
    const auto inkBelowTheFrame = [&](const QString &svg) {
        const QString png = svg + QStringLiteral(".png");
        // The white background keeps the transparent parts of the page from counting as ink. On
        // failure -1 is returned, which meets neither the 0 nor the more than 200 expected below.
        if (!run(rsvg, {"--dpi-x", "254", "--dpi-y", "254", "-b", "white", "-f", "png", "-o", png, svg}))
            return -1;
        const QImage page = QImage(png).convertToFormat(QImage::Format_RGB32);
        const QRectF frame = vector_map::mapFrame(settings, true);
        int ink = 0;
        // The band starts 1 mm below the frame, to miss its edge, and is 12 mm or 120 rows high.
        // The frame is the one that leaves room for a scale bar, for both drawings, so the same
        // strip of paper is searched.
        for (int y = int((frame.bottom() + 1) * DotsPerMm); y < int((frame.bottom() + 13) * DotsPerMm); ++y)
            for (int x = int(frame.left() * DotsPerMm); x < int(frame.right() * DotsPerMm); ++x)
                ink += qGray(page.pixel(x, y)) < 128;
        return ink;
    };

    drawLines({{300, 1500, 3000, 1500}});
    const QString drawn = folder.filePath("drawn.svg");
    dialogs.answerPrint().chooseSave(drawn);
    drawing->trigger();
    EXPECT_EQ(inkBelowTheFrame(drawn), 0);

    writeFixtureLayer(folder.filePath("roads.gpkg").toStdString(), "GPKG", "roads", "Line String", 27700,
                      {{"LINESTRING (529000 181000,529200 181000)", "High St"},
                       {"LINESTRING (529100 180900,529100 181100)", "Cross Rd"}});
    form->ui().Check1->setChecked(true);
    // A line is already drawn in the window, so a Yes is queued along with the file.
    dialogs.chooseOpen(folder.filePath("roads.gpkg")).answerYes();
    form->mnuImportLines_Click();
    const QString ground = folder.filePath("ground.svg");
    dialogs.answerPrint().chooseSave(ground);
    drawing->trigger();
    // The layer was written with a coordinate system in metres, which gives the map a real scale;
    // the drawing made before the import had none and left the band empty.
    EXPECT_GT(inkBelowTheFrame(ground), 200) << "a scale bar and a north arrow";
}

} // namespace
} // namespace vesk::test
