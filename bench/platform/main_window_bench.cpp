// The main window with a generated street map of 100,000 lines: opening the
// lines file (the map window and the preview drawn), undo (both drawn again
// over the clean map), and the junction marks of Street Intersections beside
// the finding of the junctions on its own.
#include "export/records.h"
#include "geometry/junction_finder.h"
#include "mapgen/street_map_generator.h"
#include "offscreen_benchmarks.h"
#include "platform/dialogs.h"
#include "platform/picture_box.h"
#include "windows/drawing_document.h"
#include "windows/form1.h"
#include "windows/picture_store.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Answers every box as a user opening one file again and again would.
class OpeningDialogs : public vesk::Dialogs
{
public:
    QString file;
    void message(QWidget *, const QString &, const QString &) override { }
    bool askYesNo(QWidget *, const QString &, const QString &) override { return true; }
    void fileError(QWidget *, const QString &, const QString &text) override { failure = text; }
    std::optional<QString> showOpen(QWidget *, vesk::CommonDialog &) override { return file; }
    std::optional<QString> showSave(QWidget *, vesk::CommonDialog &) override { return std::nullopt; }
    bool confirmReplace(QWidget *, const QString &) override { return false; }
    std::optional<vesk::PrintSettings> askPrintSettings(QWidget *, const vesk::PrintSettings &) override
    {
        return std::nullopt;
    }
    std::optional<vesk::SegmentSettings> askSegmentSettings(QWidget *, const vesk::SegmentSettings &) override
    {
        return std::nullopt;
    }
    UnsavedAnswer askUnsavedChanges(QWidget *, const QString &, const QString &) override
    {
        return UnsavedAnswer::Discard;
    }
    QString failure;
};

struct MainWindow {
    OpeningDialogs dialogs;
    std::unique_ptr<vesk::Form1> form;

    explicit MainWindow(std::size_t lines)
    {
        dialogs.file = QDir::temp().filePath(QStringLiteral("vesk-main-window-bench-%1.txt").arg(lines));
        QFile out(dialogs.file);
        if (out.open(QIODevice::WriteOnly))
            out.write(QByteArray::fromStdString(vesk::axialLineRecords(vesk::generateStreetMap(lines))));
        form = std::make_unique<vesk::Form1>(dialogs, vesk::Form1::Startup::NoSplash);
        form->showAfterSplash();
        form->ui().Check1->setChecked(true); // no menu messages
    }
    ~MainWindow() { QFile::remove(dialogs.file); }
};

// Made on first use; it goes before the application does.
std::unique_ptr<MainWindow> made;

MainWindow &mainWindow(std::size_t lines)
{
    if (!made)
        made = std::make_unique<MainWindow>(lines);
    return *made;
}

void BM_OpenAxialLines(benchmark::State &state)
{
    MainWindow &window = mainWindow(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        window.form->mnuOpenLines_Click();
    if (!window.dialogs.failure.isEmpty())
        state.SkipWithError(window.dialogs.failure.toStdString().c_str());
    state.counters["lines"] = window.form->state().LineCount();
}

void BM_UndoRedraw(benchmark::State &state)
{
    MainWindow &window = mainWindow(static_cast<std::size_t>(state.range(0)));
    window.form->mnuOpenLines_Click();
    for (auto _ : state)
        window.form->mnuUndo_Click();
    state.counters["lines"] = window.form->state().LineCount();
}

// Select mode on the whole map: a click that takes a line by its end, and a
// drag of that end that moves it (one step of the undo stack, the map drawn
// again). The end goes back and forth, so every round moves it.
void BM_SelectAndMoveEnd(benchmark::State &state)
{
    MainWindow &window = mainWindow(static_cast<std::size_t>(state.range(0)));
    window.form->mnuOpenLines_Click();
    window.form->ui().mnuSelectMode->setChecked(true);
    vesk::Form1 &form = *window.form;
    const int line = form.state().LineCount() / 2;
    bool out = true;
    for (auto _ : state) {
        const vesk::AxialLine l = form.state().Lines[static_cast<std::size_t>(line - 1)];
        // Ten pixels of the screen at the map's view: a drag, not a click.
        const float pixel = static_cast<float>(15 / form.ui().Picture1->view().scale);
        const float step = out ? 5 * pixel : -5 * pixel;
        form.Picture1_MouseDown(1, 0, l.x2, l.y2);
        form.Picture1_MouseMove(1, 0, l.x2 + step, l.y2);
        form.Picture1_MouseMove(1, 0, l.x2 + 2 * step, l.y2);
        form.Picture1_MouseUp(1, 0, l.x2 + 2 * step, l.y2);
        out = !out;
    }
    window.form->ui().mnuDrawMode->setChecked(true);
    if (form.document().undoStack()->count() == 0 || form.document().undoStack()->undoText() != "Move Line End")
        state.SkipWithError("the drag moved no end");
    state.counters["lines"] = form.state().LineCount();
}

void BM_FindJunctions(benchmark::State &state)
{
    MainWindow &window = mainWindow(static_cast<std::size_t>(state.range(0)));
    window.form->mnuOpenLines_Click();
    for (auto _ : state)
        benchmark::DoNotOptimize(vesk::findJunctions(window.form->state().Lines));
}

// Street Intersections: the finding above and the marks on the map.
void BM_StreetIntersections(benchmark::State &state)
{
    MainWindow &window = mainWindow(static_cast<std::size_t>(state.range(0)));
    window.form->mnuOpenLines_Click();
    for (auto _ : state)
        window.form->Command2_Click();
    state.counters["junctions"] = window.form->state().JunctionCount();
}

// The map window and the preview drawn again over the clean map, as undo draws
// them: line by line (as the window drew them before) or each picture in one pass.
void BM_LinesDrawn(benchmark::State &state)
{
    MainWindow &window = mainWindow(static_cast<std::size_t>(state.range(0)));
    window.form->mnuOpenLines_Click();
    const bool together = state.range(1) != 0;
    const vesk::Form1Ui &ui = window.form->ui();
    const std::vector<vesk::AxialLine> &lines = window.form->state().Lines;
    const float scale = window.form->state().PreviewScale;
    for (auto _ : state) {
        ui.frmBasicMap->take(*ui.Picture1);
        ui.Picture2->clearPicture();
        if (together) {
            std::vector<vesk::PictureBox::Segment> map, preview;
            for (const vesk::AxialLine &l : lines) {
                map.push_back({l.x1, l.y1, l.x2, l.y2, Qt::black, 1});
                preview.push_back({l.x1 * scale, l.y1 * scale, l.x2 * scale, l.y2 * scale, Qt::white, 1});
            }
            ui.Picture1->drawSegments(map);
            ui.Picture2->drawSegments(preview);
        } else {
            for (const vesk::AxialLine &l : lines) {
                ui.Picture1->drawLine(l.x1, l.y1, l.x2, l.y2, Qt::black);
                ui.Picture2->drawLine(l.x1 * scale, l.y1 * scale, l.x2 * scale, l.y2 * scale, Qt::white);
            }
        }
    }
    state.SetLabel(together ? "together" : "one by one");
}

// The junction marks alone, one by one or in one pass.
void BM_JunctionMarks(benchmark::State &state)
{
    MainWindow &window = mainWindow(static_cast<std::size_t>(state.range(0)));
    window.form->mnuOpenLines_Click();
    const bool together = state.range(1) != 0;
    const vesk::Form1Ui &ui = window.form->ui();
    std::vector<vesk::PictureBox::Circle> marks;
    for (const vesk::Junction &j : vesk::findJunctions(window.form->state().Lines))
        marks.push_back({j.x, j.y, 100});
    ui.Picture1->setFillStyle(vesk::PictureBox::FillStyle::Solid);
    ui.Picture1->setFillColor(Qt::blue);
    for (auto _ : state) {
        ui.frmBasicMap->take(*ui.Picture1);
        if (together) {
            ui.Picture1->drawCircles(marks, Qt::white);
        } else {
            for (const vesk::PictureBox::Circle &c : marks)
                ui.Picture1->drawCircle(c.cx, c.cy, c.r, Qt::white);
        }
    }
    state.SetLabel(together ? "together" : "one by one");
    state.counters["junctions"] = static_cast<double>(marks.size());
}

BENCHMARK(BM_LinesDrawn)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JunctionMarks)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAxialLines)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedraw)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAndMoveEnd)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindJunctions)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreetIntersections)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return vesk::bench::runOffscreenBenchmarks(argc, argv, [] { made.reset(); });
}
