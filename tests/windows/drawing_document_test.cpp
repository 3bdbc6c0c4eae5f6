// The drawing as a document: every edit undone and redone exactly, the map
// and the analyses following it; Select and Unlink modes and snapping driven
// with the mouse; the map check.

#include "form1_test_fixture.h"

#include "analysis/analysis_pipeline.h"
#include "geometry/junction_finder.h"
#include "geometry/unlinks.h"
#include "io/layer_reader.h"
#include "windows/drawing_document.h"
#include "windows/map_check_window.h"
#include "windows/result_window.h"
#include "windows/scatter_plot_window.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUndoStack>

#include <random>

namespace vesk::test {
namespace {

class DrawingDocumentTest : public Form1Test
{
protected:
    struct Snapshot {
        std::vector<AxialLine> lines;
        std::vector<Unlink> unlinks;
        bool operator==(const Snapshot &) const = default;
    };
    Snapshot snapshot() const { return {form->state().Lines, form->state().Unlinks}; }
    // The map as drawn afresh: the base map and every line in black.
    QImage drawnAfresh() const
    {
        PictureBox expected;
        expected.setPicture(baseMap);
        for (const AxialLine &l : form->state().Lines)
            expected.drawLine(l.x1, l.y1, l.x2, l.y2, Qt::black);
        return expected.image();
    }

    // Axial values of the drawing as they stand, worked out afresh on a state
    // of their own.
    std::vector<float> axialValuesAfresh() const
    {
        ProjectState fresh;
        fresh.Lines = form->state().Lines;
        fresh.Junctions = withoutUnlinked(findJunctions(fresh.Lines), form->state().Unlinks, 30);
        fresh.JunctionsFound = 1;
        if (analysisRefusal(fresh, AnalysisKind::Axial))
            return {};
        (void)runAnalysis(fresh, AnalysisKind::Axial);
        fresh.LineAccess.resize(fresh.Lines.size());
        return fresh.LineAccess;
    }
    std::vector<float> axialValuesOfTheWindow()
    {
        form->ui().Check1->setChecked(true);
        if (form->state().LineCount() < 2)
            return {};
        dialogs.answers({});
        form->Command3_Click();
        std::vector<float> values = form->state().LineAccess;
        values.resize(form->state().Lines.size());
        return values;
    }

    void clickAt(float x, float y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(form->ui().Picture1, Qt::LeftButton, modifiers, at(x, y));
    }
};

TEST_F(DrawingDocumentTest, EveryStepUndoesToTheStateBeforeAndRedoesToTheStateAfter)
{
    DrawingDocument &document = form->document();
    QUndoStack &undo = *document.undoStack();
    std::mt19937 random(2026);
    std::uniform_real_distribution<float> at(300, 8500);
    std::vector<Snapshot> states{snapshot()};
    for (int step = 0; step < 120; ++step) {
        const int lines = form->state().LineCount();
        const int choice = static_cast<int>(random() % 10);
        if (choice < 4 || lines < 3) {
            document.addLine({at(random), at(random), at(random), at(random)});
        } else if (choice == 4) {
            document.deleteLines({1 + static_cast<int>(random() % lines), 1 + static_cast<int>(random() % lines)});
        } else if (choice == 5) {
            const int n = 1 + static_cast<int>(random() % lines);
            document.moveLines({{n, {at(random), at(random), at(random), at(random)}}}, QStringLiteral("Move Line"));
        } else if (choice == 6) {
            std::vector<bool> keep(static_cast<std::size_t>(lines), true);
            keep[random() % keep.size()] = false;
            document.keepLines(keep);
        } else if (choice == 7) {
            const auto &l = form->state().Lines[random() % static_cast<std::size_t>(lines)];
            document.addUnlink({(l.x1 + l.x2) / 2, (l.y1 + l.y2) / 2});
        } else if (choice == 8 && step % 3 == 0) {
            std::vector<AxialLine> other{{300, 300, 3000, 3000}, {300, 3000, 3000, 300}};
            document.replaceDrawing(other, {}, QStringLiteral("Open Axial Lines"));
        } else {
            form->Command2_Click();
            // Found junctions are always those of the lines and unlinks drawn.
            EXPECT_EQ(form->state().Junctions,
                      withoutUnlinked(findJunctions(form->state().Lines), form->state().Unlinks, 30));
            continue;
        }
        // No junction names a line that is not drawn, but after the line
        // check, whose junctions keep their numbers until found again.
        for (const Junction &j : form->state().Junctions) {
            if (choice == 6)
                break;
            ASSERT_LE(j.secondLine, form->state().LineCount());
            ASSERT_GE(j.firstLine, 1);
        }
        states.push_back(snapshot());
        ASSERT_EQ(undo.index(), static_cast<int>(states.size()) - 1);
    }

    // Back to the start, one step at a time, each state as it was, the
    // map's picture included; then forward again.
    for (std::size_t k = states.size() - 1; k > 0; --k) {
        form->mnuUndoStep_Click();
        ASSERT_EQ(snapshot(), states[k - 1]) << "undone to step " << k - 1;
        ASSERT_EQ(form->ui().Picture1->image(), drawnAfresh()) << "undone to step " << k - 1;
        if (k % 17 == 0) {
            EXPECT_EQ(axialValuesOfTheWindow(), axialValuesAfresh()) << "step " << k - 1;
        }
    }
    EXPECT_FALSE(undo.canUndo());
    for (std::size_t k = 1; k < states.size(); ++k) {
        form->mnuRedo_Click();
        ASSERT_EQ(snapshot(), states[k]) << "redone to step " << k;
        if (k % 10 == 0) {
            ASSERT_EQ(form->ui().Picture1->image(), drawnAfresh()) << "redone to step " << k;
        }
    }
    EXPECT_EQ(axialValuesOfTheWindow(), axialValuesAfresh());
    EXPECT_EQ(form->ui().Text1->text(), Form1::countText(form->state().LineCount()));
}

TEST_F(DrawingDocumentTest, UndoAndRedoAreNamedAfterTheirStepAndCtrlZUndoesAnOpenedMapWhole)
{
    drawLines({{300, 1500, 3000, 1500}, {1500, 600, 1500, 4500}, {300, 3600, 3000, 3600}});
    EXPECT_EQ(form->ui().mnuUndoStep->text(), QStringLiteral("U&ndo Draw Line"));
    form->document().deleteLines({1, 3});
    EXPECT_EQ(form->ui().mnuUndoStep->text(), QStringLiteral("U&ndo Delete 2 Lines"));
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->state().LineCount(), 3);
    EXPECT_EQ(form->ui().mnuRedo->text(), QStringLiteral("&Redo Delete 2 Lines"));
    QTest::keyClick(form.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(form->state().LineCount(), 1);
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->state().LineCount(), 1); // nothing more to redo

    // Undo Last Line is a step like any other.
    form->mnuUndo_Click();
    EXPECT_EQ(form->state().LineCount(), 0);
    form->mnuUndoStep_Click();
    EXPECT_EQ(form->state().Lines, (std::vector<AxialLine>{{1500, 600, 1500, 4500}}));
}

TEST_F(DrawingDocumentTest, AResultWindowSaysWhenItShowsAnEarlierDrawing)
{
    openBothResultWindows();
    const QString axial = QStringLiteral("Accessibility/Integration Values of the Axial Map");
    const QString junctions = QStringLiteral("Accessibility/Integration Values of the Junctions/Nodes");
    const QString earlier = QStringLiteral(" (an earlier drawing)");
    EXPECT_EQ(form->ui().Form3->windowTitle(), axial);
    form->mnuUndoStep_Click();
    EXPECT_EQ(form->ui().Form3->windowTitle(), axial + earlier);
    EXPECT_EQ(form->ui().Form4->windowTitle(), junctions + earlier);
    form->mnuRedo_Click();
    form->Command3_Click();
    EXPECT_EQ(form->ui().Form3->windowTitle(), axial);
    EXPECT_EQ(form->ui().Form4->windowTitle(), junctions + earlier);
}

// After an undo the window shows the earlier drawing and will not save a table
// of another; the next analysis replaces its picture, legend and plot whole,
// and a measure's colour map is drawn on a clean picture.
TEST_F(DrawingDocumentTest, ANewAnalysisReplacesTheOldResultWhole)
{
    drawLines({{300, 1500, 3000, 1500},
               {1500, 600, 1500, 4500},
               {300, 3600, 3000, 3600},
               {2700, 3000, 2700, 4500},
               {4500, 1200, 4500, 6000}}); // crosses nothing until the last line
    drawLines({{2400, 5400, 6000, 5400}, {2400, 300, 2400, 5700}});
    form->ui().Check1->setChecked(true);
    form->Command3_Click();
    ResultWindow *window = form->ui().Form3;
    ASSERT_TRUE(window);
    const auto pixel = [&](float x, float y) {
        return window->Picture1->image().pixel(qRound(x / 15), qRound(y / 15));
    };
    window->mnuSyntax_Click();
    ASSERT_FALSE(window->legend().entries.empty());
    window->mnuScatter_Click();
    ScatterPlotWindow *plot = window->scatterPlot();
    ASSERT_TRUE(plot);
    plot->chooseColumns(plot->xColumn->findText(QStringLiteral("Line Length")),
                        plot->yColumn->findText(QStringLiteral("Integration [HH]")));
    EXPECT_EQ(plot->fit().pairs, 7u);
    EXPECT_NE(pixel(2400, 1000), Black);

    // Undone: the window says so, and its table would not be of what it shows.
    form->mnuUndoStep_Click();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("measures.csv"));
    dialogs.chooseSave(file);
    dialogs.clearShown();
    window->mnuAllMeasures->trigger();
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().text,
              QStringLiteral("This window shows an earlier drawing: run the analysis again to save the measures "
                             "of the map as it is now."));

    form->Command3_Click();
    EXPECT_EQ(form->ui().Form3, window);
    EXPECT_EQ(pixel(2400, 1000), Black) << "the undone line is gone from the result";
    EXPECT_EQ(pixel(4500, 3000), Red);
    EXPECT_TRUE(window->legend().entries.empty()) << "no legend of an earlier colour map";
    ASSERT_EQ(window->scatterPlot(), plot);
    // The two lines left apart from the rest have no integration to plot.
    EXPECT_EQ(plot->fit().pairs, 4u) << "the plot shows the new values";
    EXPECT_EQ(plot->xColumn->currentText(), QStringLiteral("Line Length")) << "and keeps the measures chosen";
    dialogs.clearShown();
    window->mnuAllMeasures->trigger();
    EXPECT_TRUE(QFile::exists(file));

    // A measure's map: no edge of a wide red analysis line beside its colours.
    std::vector<QPoint> besideLines;
    for (const AxialLine &l : form->state().Lines) {
        const bool across = l.y1 == l.y2;
        besideLines.push_back(
            QPoint(qRound((l.x1 + l.x2) / 30) + (across ? 0 : 3), qRound((l.y1 + l.y2) / 30) + (across ? 3 : 0)));
    }
    std::erase_if(besideLines, [&](QPoint p) { return window->Picture1->image().pixel(p) != Red; });
    ASSERT_FALSE(besideLines.empty()) << "some analysis line is wider than a colour map's";
    QMenu *menu = window->mnuColourMapOf->menu();
    emit menu->aboutToShow();
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("Connectivity"))
            action->trigger();
    for (const QPoint p : besideLines)
        EXPECT_EQ(window->Picture1->image().pixel(p), Black) << p.x() << "," << p.y();
}

// The result windows open at the map window's view: 1:1 for a drawing made
// there, even with a line running off the map or a disc at its edge.
TEST_F(DrawingDocumentTest, ResultWindowsOpenAtTheViewOfTheMapWindow)
{
    drawLines({{300, 1500, 9600, 1500}, {8800, 600, 8800, 4500}, {300, 600, 300, 4500}});
    form->ui().Check1->setChecked(true);
    form->Command3_Click();
    form->Command4_Click();
    for (ResultWindow *window : {form->ui().Form3.data(), form->ui().Form4.data()}) {
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->Picture1->view().isIdentity()) << window->objectName().toStdString();
    }
    form->ui().Picture1->zoomBy(2);
    form->Command3_Click();
    EXPECT_EQ(form->ui().Form3->Picture1->view().scale, 2.0);
    EXPECT_EQ(form->ui().Form3->Picture1->view().offset, form->ui().Picture1->view().offset);
}

TEST_F(DrawingDocumentTest, SelectDeleteAndMoveWithTheMouse)
{
    drawLines({{300, 1500, 3000, 1500}, {1500, 600, 1500, 4500}, {300, 3600, 3000, 3600}, {4500, 300, 4500, 900}});
    form->ui().mnuSelectMode->trigger();

    // A click takes the nearest line; a drag in Select mode draws nothing.
    clickAt(2000, 1530);
    EXPECT_EQ(form->selectedLines(), std::vector<int>{1});
    clickAt(2000, 3630, Qt::ShiftModifier);
    EXPECT_EQ(form->selectedLines(), (std::vector<int>{1, 3}));
    clickAt(2000, 1530, Qt::ShiftModifier);
    EXPECT_EQ(form->selectedLines(), std::vector<int>{3});
    // A rectangle adds what it touches; empty ground clears.
    clickAt(6000, 6000);
    EXPECT_TRUE(form->selectedLines().empty());
    drag({{1200, 3300}, {1400, 3500}, {1800, 4000}});
    EXPECT_EQ(form->selectedLines(), (std::vector<int>{2, 3}));
    EXPECT_EQ(form->state().LineCount(), 4);

    // Delete removes them, renumbering as the line check does.
    QTest::keyClick(form.get(), Qt::Key_Delete);
    EXPECT_EQ(form->state().Lines, (std::vector<AxialLine>{{300, 1500, 3000, 1500}, {4500, 300, 4500, 900}}));
    EXPECT_EQ(form->ui().Text1->text(), QStringLiteral(" 2"));
    EXPECT_EQ(form->ui().mnuUndoStep->text(), QStringLiteral("U&ndo Delete 2 Lines"));
    form->mnuUndoStep_Click();
    EXPECT_EQ(form->state().LineCount(), 4);
    EXPECT_EQ(
        form->ui().Picture1->image(),
        mapWith({{300, 1500, 3000, 1500}, {1500, 600, 1500, 4500}, {300, 3600, 3000, 3600}, {4500, 300, 4500, 900}}));

    // Dragging the end of a selected line moves that end; its middle moves it.
    clickAt(4500, 600);
    ASSERT_EQ(form->selectedLines(), std::vector<int>{4});
    drag({{4500, 900}, {4500, 1200}, {4500, 1500}});
    EXPECT_EQ(form->state().Lines[3], (AxialLine{4500, 300, 4500, 1500}));
    drag({{4500, 600}, {4200, 600}, {3900, 600}});
    EXPECT_EQ(form->state().Lines[3], (AxialLine{3900, 300, 3900, 1500}));
    EXPECT_EQ(
        form->ui().Picture1->image(),
        mapWith({{300, 1500, 3000, 1500}, {1500, 600, 1500, 4500}, {300, 3600, 3000, 3600}, {3900, 300, 3900, 1500}}));
}

TEST_F(DrawingDocumentTest, SnappingMakesAnEndThatStopsShortMeetTheLine)
{
    const AxialLine street{300, 1500, 6000, 1500};
    // Drawn to stop 5 pixels short of the street.
    const AxialLine shortOne{2000, 4000, 2000, 1575};
    for (const bool snap : {false, true}) {
        SCOPED_TRACE(snap);
        form->Command5_Click();
        form->ui().mnuSnap->setChecked(snap);
        drawLines({street, shortOne});
        form->Command2_Click();
        EXPECT_EQ(form->state().JunctionCount(), snap ? 1 : 0);
    }
    // Moving an end snaps too.
    form->ui().mnuSelectMode->trigger();
    form->document().moveLines({{2, {2000, 4000, 2000, 1800}}}, QStringLiteral("Move Line End"));
    clickAt(2000, 3000);
    drag({{2000, 1800}, {2000, 1700}, {2000, 1590}});
    form->Command2_Click();
    EXPECT_EQ(form->state().JunctionCount(), 1);
}

TEST_F(DrawingDocumentTest, AnUnlinkMarkedWithAClickChangesTheAnalysisAndCanBeUndone)
{
    // A cross and a line through it: the unlink at the cross parts lines 1 and 2.
    drawLines({{300, 1500, 3000, 1500}, {1500, 600, 1500, 4500}, {300, 3600, 3000, 3600}});
    form->ui().Check1->setChecked(true);
    form->Command3_Click();
    const std::vector<float> linked = form->state().LineAccess;

    form->ui().mnuUnlinkMode->trigger();
    clickAt(1530, 1480);
    ASSERT_EQ(form->state().Unlinks.size(), 1u);
    EXPECT_EQ(form->state().Unlinks[0], (Unlink{1500, 1500}));
    form->Command2_Click();
    EXPECT_EQ(form->state().JunctionCount(), 1);
    dialogs.answers({});
    form->Command3_Click();
    EXPECT_NE(form->state().LineAccess, linked);

    form->mnuUndoStep_Click();
    EXPECT_TRUE(form->state().Unlinks.empty());
    form->Command3_Click();
    EXPECT_EQ(form->state().LineAccess, linked);
    // A click on the mark takes it away again.
    form->mnuRedo_Click();
    clickAt(1500, 1500);
    EXPECT_TRUE(form->state().Unlinks.empty());
}

TEST_F(DrawingDocumentTest, CheckMapListsTheProblemsShowsOneAndSnapsNearMissesInOneStep)
{
    drawLines({{300, 1500, 6000, 1500}, {2000, 4000, 2000, 1590}, {4000, 4000, 4000, 1600}, {7000, 300, 7000, 900}});
    form->mnuCheckMap_Click();
    auto *window = form->findChild<MapCheckWindow *>();
    ASSERT_NE(window, nullptr);
    QStringList rows;
    for (int i = 0; i < window->list()->count(); ++i)
        rows << window->list()->item(i)->text();
    EXPECT_TRUE(rows.contains(QStringLiteral("Near miss: the end of line 2 misses line 1 by 90.0")))
        << rows.join('|').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Island: line 4 is not connected to the largest part of the map")));

    // A click on a row selects its lines.
    window->list()->setCurrentRow(static_cast<int>(
        rows.indexOf(QStringLiteral("Island: line 4 is not connected to the largest part of the map"))));
    EXPECT_EQ(form->selectedLines(), std::vector<int>{4});

    window->snapButton()->click();
    form->Command2_Click();
    EXPECT_EQ(form->state().JunctionCount(), 2);
    EXPECT_EQ(form->ui().mnuUndoStep->text(), QStringLiteral("U&ndo Snap Near Misses"));
    form->mnuUndoStep_Click();
    form->Command2_Click();
    EXPECT_EQ(form->state().JunctionCount(), 0);
}

} // namespace
} // namespace vesk::test

namespace vesk::test {
namespace {

class ProjectTest : public Form1Test
{
protected:
    void SetUp() override
    {
        Form1Test::SetUp();
        m_folder = QDir::temp().filePath(QStringLiteral("vesk-project-%1").arg(QCoreApplication::applicationPid()));
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        form->ui().Check1->setChecked(true);
    }
    void TearDown() override
    {
        Form1Test::TearDown();
        QDir(m_folder).removeRecursively();
    }
    QString path(const char *name) const { return QDir(m_folder).filePath(QString::fromLatin1(name)); }

    QString m_folder;
};

TEST_F(ProjectTest, ASavedProjectReopensInANewSessionExactlyAsItWas)
{
    drawLines(
        {{300, 1500, 3000, 1500}, {1500, 600, 1500, 4500}, {300, 3600, 3000, 3600}, {1007.5f, 99.25f, 2e3f, 8e3f}});
    form->document().addUnlink({1500, 1500});
    form->ui().mnuSnap->setChecked(true);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("VESK - Analysing Junctions and Axial Lines"));

    dialogs.chooseSave(path("town"));
    form->mnuSaveProjectAs_Click();
    EXPECT_EQ(form->projectPath(), path("town.gpkg"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("town - VESK - Analysing Junctions and Axial Lines"));
    drawLines({{300, 300, 600, 600}});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("town* - VESK - Analysing Junctions and Axial Lines"));
    form->mnuUndoStep_Click();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("town - VESK - Analysing Junctions and Axial Lines"));
    const ProjectState saved = form->state();

    // A new session.
    form.reset();
    form = std::make_unique<Form1>(dialogs, Form1::Startup::NoSplash);
    form->showAfterSplash();
    dialogs.chooseOpen(path("town.gpkg"));
    form->mnuOpenProject_Click();
    EXPECT_EQ(form->state().Lines, saved.Lines);
    EXPECT_EQ(form->state().Unlinks, saved.Unlinks);
    EXPECT_TRUE(form->ui().mnuSnap->isChecked());
    EXPECT_TRUE(form->ui().Check1->isChecked());
    EXPECT_EQ(form->ui().Text1->text(), QStringLiteral(" 4"));
    EXPECT_FALSE(form->ui().mnuUndoStep->isEnabled());
    form->Command2_Click();
    // The unlinked cross is no junction.
    EXPECT_EQ(form->state().Junctions, withoutUnlinked(findJunctions(saved.Lines), saved.Unlinks, 30));
    EXPECT_EQ(form->state().JunctionCount() + 1, static_cast<int>(findJunctions(saved.Lines).size()));
}

TEST_F(ProjectTest, UnsavedChangesOfAProjectAreAskedAboutBeforeTheyAreLost)
{
    drawLines({{300, 1500, 3000, 1500}, {1500, 600, 1500, 4500}});
    // A drawing never kept as a project is cleared without a question, as always.
    form->Command5_Click();
    EXPECT_TRUE(dialogs.shown().empty());

    drawLines({{300, 1500, 3000, 1500}, {1500, 600, 1500, 4500}});
    dialogs.chooseSave(path("work.gpkg"));
    form->mnuSaveProjectAs_Click();
    drawLines({{300, 3600, 3000, 3600}});

    // Cancel keeps everything; Save writes the project first; Discard goes on.
    dialogs.answerUnsaved(Dialogs::UnsavedAnswer::Cancel);
    form->Command5_Click();
    EXPECT_EQ(form->state().LineCount(), 3);
    dialogs.answerUnsaved(Dialogs::UnsavedAnswer::Save);
    form->Command5_Click();
    EXPECT_EQ(form->state().LineCount(), 0);
    drawLines({{300, 300, 600, 600}});
    dialogs.answerUnsaved(Dialogs::UnsavedAnswer::Cancel);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());

    // What Save wrote: the three lines.
    dialogs.answerUnsaved(Dialogs::UnsavedAnswer::Discard);
    dialogs.chooseOpen(path("work.gpkg"));
    form->mnuOpenProject_Click();
    EXPECT_EQ(form->state().LineCount(), 3);
    // The project is a GeoPackage that GIS tools read as lines.
    const LayerReadResult layer = readLayerLines(QFile::encodeName(path("work.gpkg")).toStdString(), "lines");
    ASSERT_EQ(layer.error(), "");
    EXPECT_EQ(layer->lines.size(), 3u);
    EXPECT_NE(layer->attributes.find("Ref"), nullptr);
}

TEST_F(ProjectTest, TheRecoveryCopyIsOfferedAtTheNextStart)
{
    drawLines({{300, 1500, 3000, 1500}, {1500, 600, 1500, 4500}});
    form->enableRecovery(path("recovery.gpkg"), 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path("recovery.gpkg")); }, 5000));
    const std::vector<AxialLine> drawn = form->state().Lines;

    // The program ends without its clean close: a new start offers the copy.
    Form1 *crashed = form.release();
    crashed->setParent(nullptr);
    QFile::copy(path("recovery.gpkg"), path("kept.gpkg"));
    delete crashed;
    QFile::remove(path("recovery.gpkg"));
    QFile::rename(path("kept.gpkg"), path("recovery.gpkg"));
    form = std::make_unique<Form1>(dialogs, Form1::Startup::NoSplash);
    form->showAfterSplash();
    dialogs.answerYes();
    form->enableRecovery(path("recovery.gpkg"), 60000);
    EXPECT_EQ(dialogs.titles().back(), QStringLiteral("Recovering Work"));
    EXPECT_EQ(form->state().Lines, drawn);
    EXPECT_FALSE(QFile::exists(path("recovery.gpkg")));
}

} // namespace
} // namespace vesk::test
