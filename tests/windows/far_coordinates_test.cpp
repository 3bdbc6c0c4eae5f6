// Coordinates far outside the map window: a drag that ends a million pixels
// away, or a file of lines with ends at 1e30 twips. The drawing shows what is
// visible and nothing else, the junction test and both analyses finish with
// finite values, and every export is written.

#include "form1_test_fixture.h"

#include "windows/result_window.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>

#include <cfloat>
#include <cmath>
#include <functional>

namespace vesk::test {
namespace {

class FarCoordinatesTest : public Form1Test
{
protected:
    QString path(const char *name) const { return folder.filePath(QString::fromUtf8(name)); }

    static bool finite(const std::vector<float> &values)
    {
        return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
    }

    // The junction test, both analyses, then every export of the three
    // windows; each file must be there afterwards.
    void analyseAndExportEverything()
    {
        form->ui().Check1->setChecked(true);
        dialogs.clearShown();
        form->Command2_Click();
        form->Command3_Click();
        form->Command4_Click();
        const ProjectState &s = form->state();
        EXPECT_EQ(s.JunctionsFound, 1);
        EXPECT_EQ(s.LineAccess.size(), s.Lines.size());
        EXPECT_TRUE(finite(s.LineAccess));
        EXPECT_TRUE(finite(s.JunctionAccess));
        for (const Junction &j : s.Junctions)
            EXPECT_TRUE(std::isfinite(j.x) && std::isfinite(j.y));
        ASSERT_TRUE(form->ui().Form3);

        const std::pair<std::function<void()>, const char *> exports[] = {
            {[this] { form->mnuAxial_Click(); }, "lines.txt"},
            {[this] { form->mnuJunctions_Click(); }, "junctions.txt"},
            {[this] { form->mnuData_Click(); }, "matrix.txt"},
            {[this] { form->mnuMap_Click(); }, "map.bmp"},
            {[this] { form->ui().Form3->mnuAccessData_Click(); }, "axial scores.txt"},
            {[this] { form->ui().Form3->mnuMap_Click(); }, "axial.png"},
        };
        for (const auto &[command, name] : exports) {
            dialogs.chooseSave(path(name));
            command();
            EXPECT_TRUE(QFile::exists(path(name))) << name;
        }
        if (form->ui().Form4) {
            dialogs.chooseSave(path("junction scores.txt"));
            form->ui().Form4->mnuAccessData_Click();
            EXPECT_TRUE(QFile::exists(path("junction scores.txt")));
        }
        for (const ScriptedDialogs::Shown &shown : dialogs.shown())
            EXPECT_NE(shown.kind, ScriptedDialogs::Kind::FileError) << qPrintable(shown.text);
    }

    QTemporaryDir folder;
};

TEST_F(FarCoordinatesTest, DragsEndingFarOffTheWindowStoreTheirEndsAndDrawTheVisiblePart)
{
    // Each drag starts inside the map and ends far off; the pixel named is on
    // the line's visible part near the map's edge.
    struct Case {
        const char *name;
        QPointF from; // twips
        QPointF to; // twips
        bool byMouse; // mouse events, or the handlers called with the ends
        QPoint visible; // a pixel of the map the line must blacken
    };
    const float huge = FLT_MAX;
    const Case cases[] = {
        {"mouse a million pixels right", {3000, 3015}, {1.5e7f, 3015}, true, {590, 201}},
        {"mouse a million pixels up-left", {3000, 3000}, {-1.5e7f, -1.5e7f}, true, {2, 2}},
        {"handlers to 1e30 down", {4500, 3000}, {4500, 1e30f}, false, {300, 590}},
        {"handlers to -1e30 right of the map", {6000, 1500}, {1e30f, -1e30f}, false, {(6000 + 1500) / 15 - 3, 3}},
        {"handlers to the largest float", {1500, 7500}, {-huge, 7500}, false, {1, 500}},
    };
    std::vector<AxialLine> drawn;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.byMouse) {
            drag({c.from, c.to});
        } else {
            form->Picture1_MouseDown(1, 0, float(c.from.x()), float(c.from.y()));
            form->Picture1_MouseMove(1, 0, float(c.to.x()), float(c.to.y()));
            form->Picture1_MouseUp(1, 0, 0, 0);
        }
        drawn.push_back({float(c.from.x()), float(c.from.y()), float(c.to.x()), float(c.to.y())});
        EXPECT_EQ(form->state().Lines, drawn) << "the far end is kept as it came, unclipped";
        EXPECT_EQ(form->ui().Picture1->image().pixel(c.visible), Black);
    }
    // The rubber bands left no trace: the map is exactly its lines.
    PictureBox expected;
    expected.setPicture(baseMap);
    for (const AxialLine &l : drawn)
        expected.drawLine(l.x1, l.y1, l.x2, l.y2, Qt::black);
    EXPECT_EQ(form->ui().Picture1->image(), expected.image());

    analyseAndExportEverything();
}

TEST_F(FarCoordinatesTest, LinesReadWithEndsAt1e30AreDrawnAnalysedAndExported)
{
    QFile file(path("far lines.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1,0,1000,2000,1000\r\n"
               "2,1000,0,1000,2000\r\n"
               "3,-1e30,1500,1e30,1500\r\n"
               "4,1e30,-1e30,1e30,1e30\r\n"
               "5,1500,-1e30,1500,1e30\r\n"
               "6,-3.4e38,-3.4e38,3.4e38,3.4e38\r\n");
    file.close();

    form->ui().Check1->setChecked(true);
    dialogs.chooseOpen(file.fileName());
    form->mnuOpenLines_Click();
    ASSERT_EQ(form->state().LineCount(), 6);
    EXPECT_EQ(form->state().Lines[2], (AxialLine{-1e30f, 1500, 1e30f, 1500}));

    const QImage map = form->ui().Picture1->image();
    EXPECT_EQ(map.pixel(0, 100), Black) << "line 3 crosses the whole map";
    EXPECT_EQ(map.pixel(592, 100), Black);
    EXPECT_EQ(map.pixel(100, 0), Black) << "so does line 5";
    EXPECT_EQ(map.pixel(100, 592), Black);
    EXPECT_EQ(map.pixel(300, 300), Black) << "and line 6, corner to corner";

    analyseAndExportEverything();
    EXPECT_TRUE(QFile::exists(path("junction scores.txt"))) << "the junction analysis ran too";
}

} // namespace
} // namespace vesk::test
