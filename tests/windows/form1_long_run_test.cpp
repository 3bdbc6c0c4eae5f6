// An analysis of a map big enough for the progress bar runs off the window's
// thread: the handler still returns when it is done, Cancel and Escape stop it,
// and nothing else the user does meanwhile reaches the program.

#include "form1_test_fixture.h"

#include "analysis/analysis_pipeline.h"
#include "analysis/axial_measures.h"
#include "export/measure_records.h"
#include "io/layer_reader.h"
#include "layer_fixtures.h"
#include "windows/result_window.h"
#include "written_measures.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QTextEdit>

#include <functional>

namespace vesk::test {
namespace {

// A grid of streets: across x down lines, every one crossing every one of the
// other direction.
std::vector<AxialLine> grid(int across, int down)
{
    std::vector<AxialLine> lines;
    for (int i = 0; i < across; ++i) {
        const float y = 150.0f + 100.0f * static_cast<float>(i);
        lines.push_back({100, y, 8000, y});
    }
    for (int i = 0; i < down; ++i) {
        const float x = 150.0f + 100.0f * static_cast<float>(i);
        lines.push_back({x, 100, x, 8000});
    }
    return lines;
}

struct Kind {
    const char *name;
    void (Form1::*command)();
    AnalysisKind kind;
    QPointer<ResultWindow> Form1Ui::*window;
};
const Kind Kinds[] = {
    {"axial", &Form1::Command3_Click, AnalysisKind::Axial, &Form1Ui::Form3},
    {"junctions", &Form1::Command4_Click, AnalysisKind::Junctions, &Form1Ui::Form4},
};

class Form1LongRunTest : public Form1Test
{
protected:
    // 80 lines and 1600 junctions, found: both analyses show the bar and report
    // more than once. Earlier values stand in the arrays, to be kept or replaced.
    void SetUp() override
    {
        Form1Test::SetUp();
        ProjectState &s = form->state();
        s.Lines = grid(40, 40);
        form->Command2_Click();
        s.LineAccess = {0.5f, 0.25f};
        s.JunctionAccess = {0.75f};
        s.Access = {0.125f};
        dialogs.clearShown();
        // The keys as the window system delivers them, to the focus.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Runs command, doing what once while the run is under way: when the bar
    // first moves. Fails the test when the bar never moved.
    void runDoing(void (Form1::*command)(), const std::function<void()> &what)
    {
        runDoing([&] { (form.get()->*command)(); }, what);
    }
    // The bar and Cancel are the main window's, or those given (a result window's).
    void runDoing(const std::function<void()> &command, const std::function<void()> &what,
                  QProgressBar *progress = nullptr, QWidget *cancelButton = nullptr)
    {
        if (!progress) {
            progress = form->ui().ProgressBar1;
            cancelButton = form->ui().Command12;
        }
        bool done = false;
        const QMetaObject::Connection hook = QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) {
            if (value > 1 && !done) {
                done = true;
                EXPECT_TRUE(progress->isVisible());
                EXPECT_TRUE(cancelButton->isVisible()) << "Cancel beside the bar";
                // The bar keeps its full width; Cancel sits above its right end.
                const QRect bar = progress->geometry();
                const QRect cancel = cancelButton->geometry();
                if (progress == form->ui().ProgressBar1) {
                    EXPECT_EQ(bar, QRect(2, 578, 593, 17));
                }
                EXPECT_FALSE(bar.intersects(cancel));
                EXPECT_EQ(cancel.right(), bar.right());
                what();
            }
        });
        command();
        QObject::disconnect(hook);
        EXPECT_TRUE(done) << "the bar never moved";
        EXPECT_FALSE(progress->isVisible());
        EXPECT_FALSE(cancelButton->isVisible());
    }

    static void expectSameValues(const ProjectState &s, const ProjectState &expected)
    {
        EXPECT_EQ(s.Lines, expected.Lines);
        EXPECT_EQ(s.Junctions, expected.Junctions);
        EXPECT_EQ(s.JunctionsFound, expected.JunctionsFound);
        EXPECT_EQ(s.Access, expected.Access);
        EXPECT_EQ(s.LineAccess, expected.LineAccess);
        EXPECT_EQ(s.JunctionAccess, expected.JunctionAccess);
        EXPECT_EQ(s.Drawing, expected.Drawing);
    }
};

TEST_F(Form1LongRunTest, AFinishedRunStoresWhatThePipelineGives)
{
    for (const Kind &k : Kinds) {
        SCOPED_TRACE(k.name);
        ProjectState expected = form->state();
        const AnalysisRun direct = runAnalysis(expected, k.kind);
        ASSERT_EQ(direct.outcome, AnalysisRun::Outcome::Done);

        runDoing(k.command, [] {});
        expectSameValues(form->state(), expected);
        const int items = analysisItemCount(form->state(), k.kind);
        EXPECT_EQ(form->ui().ProgressBar1->value(), items) << "the last report is shown";
        EXPECT_TRUE(form->ui().*k.window);
        EXPECT_TRUE(dialogs.shown().empty());
    }
}

// A layer is read off the window's thread: the bar moves, and Cancel stops the
// reading of a drawing whose block draws a million lines, leaving the map as it was.
TEST_F(Form1LongRunTest, ImportLinesReadsWithTheBarAndCancelLeavesTheMap)
{
    QTemporaryDir folder;
    const QString drawing = folder.filePath(QStringLiteral("array.dxf"));
    {
        QFile file(drawing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(blockArrayDrawing(1000, 1000).c_str());
    }
    const ProjectState before = form->state();
    form->ui().Check1->setChecked(true); // no menu messages
    dialogs.chooseOpen(drawing);
    QElapsedTimer clock;
    clock.start();
    runDoing(&Form1::mnuImportLines_Click, [this] { QTest::mouseClick(form->ui().Command12, Qt::LeftButton); });
    EXPECT_LT(clock.elapsed(), 5000) << "a million lines take far longer to read";
    expectSameValues(form->state(), before);
    ASSERT_EQ(dialogs.shown().size(), 1u) << "the open dialog only";
}

TEST_F(Form1LongRunTest, CancelOrEscapeLeavesTheStateAsItWasAndOpensNoWindow)
{
    const struct {
        const char *name;
        std::function<void(Form1 &)> stop;
    } ways[] = {
        {"Cancel", [](Form1 &f) { QTest::mouseClick(f.ui().Command12, Qt::LeftButton); }},
        {"Escape", [](Form1 &f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"Escape as the window system gives it", [](Form1 &f) { QTest::keyClick(f.windowHandle(), Qt::Key_Escape); }},
    };
    for (const Kind &k : Kinds) {
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(k.name) + ", " + way.name);
            const ProjectState before = form->state();
            runDoing(k.command, [&] { way.stop(*form); });
            expectSameValues(form->state(), before);
            EXPECT_FALSE(form->ui().*k.window) << "no result window for a cancelled run";
            EXPECT_TRUE(dialogs.shown().empty());
            // The guidance says so, rather than describing a result window.
            EXPECT_EQ(form->ui().Text3->toPlainText(),
                      QStringLiteral("The Analysis Was Stopped: the Map and Any Earlier Results Are as They Were."));
            EXPECT_TRUE(form->ui().Text5->toPlainText().isEmpty());
        }
        // The next run goes to its end.
        ProjectState expected = form->state();
        (void)runAnalysis(expected, k.kind);
        (form.get()->*k.command)();
        expectSameValues(form->state(), expected);
        EXPECT_TRUE(form->ui().*k.window);
    }
}

TEST_F(Form1LongRunTest, NothingElseTheUserDoesDuringARunReachesTheWindow)
{
    // A line that crosses nothing: every axial run warns once, so the warnings
    // count the runs. Drawn, so that Undo is on offer.
    drag({{8500, 300}, {8500, 900}});
    ASSERT_TRUE(form->ui().mnuUndo->isEnabled());
    form->Command2_Click();
    ProjectState expected = form->state();
    (void)runAnalysis(expected, AnalysisKind::Axial);

    const struct {
        const char *name;
        std::function<void(Form1 &)> input;
    } inputs[] = {
        {"Axial Line Analysis clicked", [](Form1 &f) { QTest::mouseClick(f.ui().Command3, Qt::LeftButton); }},
        {"Intersection Analysis clicked", [](Form1 &f) { QTest::mouseClick(f.ui().Command4, Qt::LeftButton); }},
        {"Clear and Reload clicked", [](Form1 &f) { QTest::mouseClick(f.ui().Command5, Qt::LeftButton); }},
        {"a line dragged on the map",
         [](Form1 &f) {
             QTest::mousePress(f.ui().Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
             QTest::mouseMove(f.ui().Picture1, QPoint(200, 60));
             QTest::mouseRelease(f.ui().Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(200, 60));
         }},
        {"Ctrl+Z", [](Form1 &f) { QTest::keyClick(f.windowHandle(), Qt::Key_Z, Qt::ControlModifier); }},
        {"Alt+F", [](Form1 &f) { QTest::keyClick(&f, Qt::Key_F, Qt::AltModifier); }},
    };
    for (const auto &in : inputs) {
        SCOPED_TRACE(in.name);
        dialogs.clearShown();
        // Each run brings its result window forward; the keys are for this one.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        runDoing(&Form1::Command3_Click, [&] { in.input(*form); });
        QCoreApplication::processEvents();
        expectSameValues(form->state(), expected);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{"I think you have an axial line disconnected from the rest of the system, I will "
                              "proceed anyway"})
            << "one run, none queued";
        EXPECT_TRUE(form->ui().Form3);
        EXPECT_FALSE(form->ui().Form4);
        EXPECT_FALSE(QApplication::activePopupWidget()) << "no menu opened";
    }
    // Input reaches the window again once the run is over.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->state().LineCount(), static_cast<int>(expected.Lines.size()) - 1);
    drag({{300, 8500}, {3000, 8500}});
    EXPECT_EQ(form->state().LineCount(), static_cast<int>(expected.Lines.size()));
}

TEST_F(Form1LongRunTest, ClosingTheWindowDuringARunStopsItFirst)
{
    for (const Kind &k : Kinds) {
        SCOPED_TRACE(k.name);
        const ProjectState before = form->state();
        runDoing(k.command, [&] { form->close(); });
        EXPECT_FALSE(form->isVisible());
        expectSameValues(form->state(), before);
        EXPECT_FALSE(form->ui().*k.window);
        form->showAfterSplash();
    }
    form.reset();
}

TEST_F(Form1LongRunTest, NoOtherWindowClosesDuringARun)
{
    form->Command3_Click();
    const QPointer<ResultWindow> result = form->ui().Form3;
    ASSERT_TRUE(result);
    bool accepted = true;
    runDoing(&Form1::Command4_Click, [&] {
        // The close button of the result window, as the window system reports it.
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QApplication::instance()->notify(result, &close);
        accepted = close.isAccepted();
    });
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(result && result->isVisible());
    EXPECT_TRUE(form->ui().Form4) << "the run went on";
}

TEST_F(Form1LongRunTest, MeasuresOfALongMapAreMadeTheSameWayAndCancelDoesNothing)
{
    form->ui().Check1->setChecked(true);
    form->Command3_Click();
    ASSERT_TRUE(form->ui().Form3);
    ResultWindow &window = *form->ui().Form3;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("measures.csv"));
    const auto allMeasures = [&] {
        dialogs.chooseSave(file);
        window.mnuAllMeasures->trigger();
    };
    const auto colourMap = [&] {
        QMenu *menu = window.mnuColourMapOf->menu();
        emit menu->aboutToShow();
        for (QAction *action : menu->actions())
            if (action->text() == QStringLiteral("Integration [HH]"))
                action->trigger();
    };
    // The measures a result window asks for show their progress in it.
    const auto cancel = [&] { QTest::mouseClick(window.Command12, Qt::LeftButton); };

    const QImage picture = window.Picture1->image();
    const struct {
        const char *name;
        std::function<void()> command;
    } commands[] = {{"All Measures", allMeasures}, {"Colour Map Of", colourMap}, {"Scatter Plot", [&] {
                                                                                      window.mnuScatter_Click();
                                                                                  }}};
    for (const auto &c : commands) {
        SCOPED_TRACE(c.name);
        dialogs.clearShown();
        runDoing(c.command, cancel, window.ProgressBar1, window.Command12);
        EXPECT_FALSE(form->ui().ProgressBar1->isVisible());
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(window.Picture1->image(), picture);
        EXPECT_FALSE(window.scatterPlot());
        for (const auto &shown : dialogs.shown())
            EXPECT_NE(shown.kind, ScriptedDialogs::Kind::FileError) << shown.text.toStdString();
    }

    // Uncancelled: the table the measures give for the drawing, made once.
    std::vector<PreciseLine> lines;
    for (const AxialLine &l : form->state().Lines)
        lines.push_back({l.x1, l.y1, l.x2, l.y2});
    MeasureOptions options;
    options.radii = {3};
    options.choice = ChoiceRule::OneRandomPath;
    const std::string expected = measureRecords(std::span<const AxialLine>(form->state().Lines),
                                                axialMeasures(lines, form->state().Junctions, options));
    // A map of a measure other than choice makes no choice: the file, which
    // holds choice, makes its table anew; the map after it reuses that.
    int moves = 0;
    const QMetaObject::Connection counting =
        QObject::connect(window.ProgressBar1, &QProgressBar::valueChanged, [&] { ++moves; });
    colourMap();
    EXPECT_GT(moves, 0);
    EXPECT_NE(window.Picture1->image(), picture);
    runDoing(
        allMeasures, [] {}, window.ProgressBar1, window.Command12);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), expected);
    moves = 0;
    colourMap();
    QObject::disconnect(counting);
    EXPECT_EQ(moves, 0) << "the table made for the file serves the map";
}

TEST_F(Form1LongRunTest, LinesWithMeasuresOfALongMapRunUnderTheBarAndCancelWritesNothing)
{
    form->ui().Check1->setChecked(true);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("lines.gpkg"));
    const auto save = [&] {
        dialogs.chooseSave(file);
        form->mnuLinesMeasures_Click();
    };
    const ProjectState before = form->state();
    const struct {
        const char *name;
        std::function<void()> stop;
    } stops[] = {{"Cancel", [&] { QTest::mouseClick(form->ui().Command12, Qt::LeftButton); }},
                 {"Escape", [&] { QTest::keyClick(form.get(), Qt::Key_Escape); }}};
    for (const auto &s : stops) {
        SCOPED_TRACE(s.name);
        dialogs.clearShown();
        runDoing(save, s.stop);
        EXPECT_FALSE(QFile::exists(file));
        expectSameValues(form->state(), before);
        for (const auto &shown : dialogs.shown())
            EXPECT_NE(shown.kind, ScriptedDialogs::Kind::FileError) << shown.text.toStdString();
    }

    // Uncancelled: every measure of the lines, as the measures give them.
    runDoing(save, [] {});
    const LayerReadResult saved = readLayerLines(QFile::encodeName(file).toStdString());
    ASSERT_EQ(saved.error(), "");
    ASSERT_EQ(saved->lines.size(), form->state().Lines.size());
    MeasureOptions options;
    options.radii = {3};
    options.choice = ChoiceRule::OneRandomPath;
    const MeasureTable table = axialMeasures(saved->lines, form->state().Junctions, options);
    ASSERT_NE(table.column("Mean Depth"), nullptr);
    for (const MeasureColumn &expected : table.columns) {
        SCOPED_TRACE(expected.name);
        const AttributeColumn *column = saved->attributes.find(expected.name);
        ASSERT_NE(column, nullptr);
        ASSERT_EQ(column->values.size(), expected.values.size());
        for (std::size_t i = 0; i < expected.values.size(); ++i) {
            const double got = test::numberOf(column->values[i]);
            const double want = test::measureAsWritten(expected.values[i], expected.kind == MeasureColumn::Kind::Count);
            EXPECT_TRUE(test::sameMeasure(got, want)) << "line " << i + 1 << ": " << got << " for " << want;
        }
    }
}

} // namespace
} // namespace vesk::test
