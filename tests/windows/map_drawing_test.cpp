// The map window and the preview paint a whole drawing in one pass (opening a
// lines file, undo, the line check's redraw, the junction marks); what they
// show, and what they keep to draw again at any view, must be exactly what
// drawing each line and mark one by one gave.
#include "form1_test_fixture.h"

#include "export/records.h"
#include "geometry/junction_finder.h"
#include "geometry/line_check.h"
#include "windows/picture_store.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <random>
#include <tuple>

namespace vesk::test {
namespace {

// A few hundred short streets crossing one another, some reaching beyond the
// base map (so the whole map is shown scaled), and one of no length.
std::vector<AxialLine> crossingStreets()
{
    std::mt19937 random(17);
    std::uniform_int_distribution<int> place(-100, 750), reach(-200, 200);
    std::vector<AxialLine> lines;
    for (int i = 0; i < 300; ++i) {
        const int x = place(random), y = place(random);
        lines.push_back({x * 15.0f, y * 15.0f, (x + reach(random)) * 15.0f, (y + reach(random)) * 15.0f});
    }
    lines.push_back({4500, 4500, 4500, 4500});
    return lines;
}

class MapDrawingTest : public Form1Test
{
protected:
    void SetUp() override
    {
        Form1Test::SetUp();
        reference = std::make_unique<Form1>(referenceDialogs, Form1::Startup::NoSplash);
        reference->showAfterSplash();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(reference.get()));
        form->ui().Check1->setChecked(true);
        reference->ui().Check1->setChecked(true);
        ASSERT_EQ(form->state().PreviewScale, reference->state().PreviewScale);
        ASSERT_EQ(form->ui().Picture1->image(), reference->ui().Picture1->image());
        ASSERT_EQ(form->ui().Picture2->image(), reference->ui().Picture2->image());

        file = folder.filePath(QStringLiteral("streets.txt"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(axialLineRecords(streets)));
    }

    void TearDown() override
    {
        reference.reset();
        Form1Test::TearDown();
    }

    // The lines of the reference window drawn one by one in the map window
    // and the preview, as the window drew them before.
    void drawOneByOne(const QColor &mapColour, const QColor &previewColour)
    {
        const float s = reference->state().PreviewScale;
        for (const AxialLine &l : reference->state().Lines) {
            reference->ui().Picture1->drawLine(l.x1, l.y1, l.x2, l.y2, mapColour);
            reference->ui().Picture2->drawLine(l.x1 * s, l.y1 * s, l.x2 * s, l.y2 * s, previewColour);
        }
        reference->ui().Picture2->showWholeMap();
    }

    // Both pictures of both windows: at 1:1, as shown, and drawn again from
    // what they keep at other views, the view as it was left afterwards.
    void expectSamePictures(const char *step)
    {
        for (const auto &[name, mine, theirs] :
             {std::tuple{"map window", form->ui().Picture1, reference->ui().Picture1},
              std::tuple{"preview", form->ui().Picture2, reference->ui().Picture2}}) {
            EXPECT_EQ(mine->image(), theirs->image()) << step << ", " << name << " at 1:1";
            EXPECT_EQ(mine->shownImage(), theirs->shownImage()) << step << ", " << name << " as shown";
            const ViewTransform shown = mine->view();
            EXPECT_EQ(shown.scale, theirs->view().scale) << step << ", " << name;
            EXPECT_EQ(shown.offset, theirs->view().offset) << step << ", " << name;
            for (const ViewTransform &view :
                 {ViewTransform{3.0, QPointF(-400, -250)}, ViewTransform{0.4, QPointF(30, 20)}}) {
                mine->setView(view);
                theirs->setView(view);
                EXPECT_EQ(mine->shownImage(), theirs->shownImage())
                    << step << ", " << name << " drawn again at scale " << view.scale;
            }
            mine->setView(shown);
            theirs->setView(shown);
        }
    }

    const std::vector<AxialLine> streets = crossingStreets();
    ScriptedDialogs referenceDialogs;
    std::unique_ptr<Form1> reference;
    QTemporaryDir folder;
    QString file;
};

TEST_F(MapDrawingTest, EveryRedrawOfTheWholeMapShowsAsDrawnLineByLine)
{
    // Every sixth line is rejected by the line check.
    const auto rejected = [](std::size_t i) { return i % 6 == 2; };
    struct Step {
        const char *what;
        std::function<void()> window;
        std::function<void()> oneByOne;
    };
    const Step steps[] = {
        {"Open Axial Lines",
         [&] {
             dialogs.chooseOpen(file);
             form->mnuOpenLines_Click();
         },
         [&] {
             reference->Command5_Click();
             reference->state().Lines = streets;
             reference->ui().Picture1->setDrawWidth(1);
             drawOneByOne(Qt::black, Qt::white);
             reference->ui().Picture1->showWholeMap();
         }},
        {"Street Intersections", [&] { form->Command2_Click(); },
         [&] {
             ProjectState &s = reference->state();
             s.Junctions = findJunctions(s.Lines);
             s.JunctionsFound = 1;
             PictureBox &map = *reference->ui().Picture1;
             map.setFillStyle(PictureBox::FillStyle::Solid);
             map.setFillColor(Qt::blue);
             map.setDrawWidth(1);
             for (const Junction &j : s.Junctions)
                 map.drawCircle(j.x, j.y, 100, Qt::white);
         }},
        {"Undo", [&] { form->mnuUndo_Click(); },
         [&] {
             removeLastLine(reference->state());
             reference->ui().frmBasicMap->take(*reference->ui().Picture1);
             reference->ui().Picture2->clearPicture();
             reference->ui().Picture1->setDrawWidth(1);
             drawOneByOne(Qt::black, Qt::white);
         }},
        {"Check Axial Lines, the rejected deleted",
         [&] {
             for (std::size_t i = 0; i < form->state().Lines.size(); ++i)
                 rejected(i) ? dialogs.answerNo() : dialogs.answerYes();
             dialogs.answerYes();
             form->Command1_Click();
         },
         [&] {
             PictureBox &map = *reference->ui().Picture1;
             PictureBox &preview = *reference->ui().Picture2;
             preview.clearPicture();
             map.setDrawWidth(3);
             const float s = reference->state().PreviewScale;
             std::vector<bool> keep;
             for (std::size_t i = 0; i < reference->state().Lines.size(); ++i) {
                 const AxialLine l = reference->state().Lines[i];
                 map.drawLine(l.x1, l.y1, l.x2, l.y2, Qt::black);
                 preview.drawLine(l.x1 * s, l.y1 * s, l.x2 * s, l.y2 * s, Qt::white);
                 keep.push_back(!rejected(i));
                 if (rejected(i)) {
                     map.drawLine(l.x1, l.y1, l.x2, l.y2, Qt::red);
                     preview.drawLine(l.x1 * s, l.y1 * s, l.x2 * s, l.y2 * s, Qt::red);
                 }
             }
             deleteRejectedLines(reference->state(), keep);
             reference->ui().frmBasicMap->take(map);
             drawOneByOne(Qt::black, Qt::white);
             map.setDrawWidth(1);
         }},
        {"Street Intersections of the lines kept", [&] { form->Command2_Click(); },
         [&] {
             ProjectState &s = reference->state();
             s.Junctions = findJunctions(s.Lines);
             for (const Junction &j : s.Junctions)
                 reference->ui().Picture1->drawCircle(j.x, j.y, 100, Qt::white);
         }},
    };
    for (const Step &step : steps) {
        step.window();
        step.oneByOne();
        ASSERT_EQ(form->state().Lines, reference->state().Lines) << step.what;
        ASSERT_EQ(form->state().Junctions, reference->state().Junctions) << step.what;
        expectSamePictures(step.what);
    }
    // The map really is a crossing one, shown scaled, with lines rejected.
    EXPECT_GT(form->state().JunctionCount(), 100);
    EXPECT_LT(form->ui().Picture1->view().scale, 1.0);
    EXPECT_LT(form->state().LineCount(), static_cast<int>(streets.size()) - 40);
}

} // namespace
} // namespace vesk::test
