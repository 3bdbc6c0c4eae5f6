// Redrawing a generated street map of 100,000 lines at a view, into an image
// the size of a maximised map window: the stroke list on its own, and the
// result window as the program drives it after an axial analysis (the red
// result under a colour map), for a wheel notch of zoom, a step of a pan and
// the colour map drawn again.
#include "mapgen/street_map_generator.h"
#include "maps/result_drawing.h"
#include "maps/syntax_palette.h"
#include "offscreen_benchmarks.h"
#include "platform/drawing_record.h"
#include "platform/picture_box.h"
#include "platform/qt_dialogs.h"
#include "windows/result_window.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

const QSize Window(1200, 900);

const std::vector<vesk::AxialLine> &streetMap(std::size_t lines)
{
    static std::vector<vesk::AxialLine> map;
    if (map.size() != lines)
        map = vesk::generateStreetMap(lines);
    return map;
}

// Values spread as an analysis spreads them: most lines middling.
std::vector<float> accessValues(std::size_t lines)
{
    std::mt19937 random(3);
    std::normal_distribution<float> value(0.45f, 0.15f);
    std::vector<float> values(lines);
    for (float &v : values)
        v = std::clamp(value(random), 0.0f, 1.0f);
    return values;
}

const vesk::DrawingRecord &colourMap(std::size_t lines, QRectF &bounds)
{
    static vesk::DrawingRecord record;
    static QRectF recordBounds;
    if (record.isEmpty()) {
        const std::vector<float> values = accessValues(lines);
        std::size_t k = 0;
        for (const vesk::AxialLine &l : streetMap(lines)) {
            vesk::DrawingRecord::Stroke stroke;
            stroke.from = QPointF(l.x1 / 15, l.y1 / 15);
            stroke.to = QPointF(l.x2 / 15, l.y2 / 15);
            const vesk::Rgb c = vesk::paletteColour(values[k++]);
            stroke.colour = QColor(c.red, c.green, c.blue);
            stroke.penWidth = 3;
            record.add(stroke);
        }
        recordBounds = record.bounds();
    }
    bounds = recordBounds;
    return record;
}

void renderAt(benchmark::State &state, double zoom)
{
    QRectF bounds;
    const vesk::DrawingRecord &record = colourMap(static_cast<std::size_t>(state.range(0)), bounds);
    vesk::ViewTransform view = vesk::ViewTransform::fitting(bounds, QSizeF(Window));
    view = view.zoomedAbout(QPointF(600, 450), zoom);
    QImage image(Window, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        record.render(painter, view, Window, true);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["lines"] = static_cast<double>(record.size());
}

void BM_RenderWholeMap(benchmark::State &state)
{
    renderAt(state, 1.0);
}
void BM_RenderZoomed8x(benchmark::State &state)
{
    renderAt(state, 8.0);
}

BENCHMARK(BM_RenderWholeMap)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderZoomed8x)->Arg(100000)->Unit(benchmark::kMillisecond);

// The axial result window of a map, shown whole as an analysis leaves it,
// with its colour map drawn over the result.
struct ResultOnScreen {
    vesk::QtDialogs dialogs;
    std::unique_ptr<vesk::ResultWindow> window;
    std::vector<vesk::DrawItem> colourMap;

    explicit ResultOnScreen(std::size_t lines)
    {
        const std::vector<vesk::AxialLine> &map = streetMap(lines);
        const std::vector<float> values = accessValues(lines);
        window = std::make_unique<vesk::ResultWindow>(vesk::AnalysisKind::Axial, dialogs);
        vesk::PictureBox &box = *window->Picture1;
        const int border = box.borderPixels();
        box.setWidthTwips((Window.width() + 2 * border) * vesk::TwipsPerPixel);
        box.setHeightTwips((Window.height() + 2 * border) * vesk::TwipsPerPixel);
        window->drawItems(vesk::axialAnalysisDrawing(map, values));
        box.showWholeMap();
        colourMap = vesk::axialColourMap(map, values);
        window->drawItems(colourMap);
    }
    vesk::PictureBox &box() const { return *window->Picture1; }
};

ResultOnScreen &resultOnScreen(std::size_t lines)
{
    static std::unique_ptr<ResultOnScreen> shown;
    if (!shown)
        shown = std::make_unique<ResultOnScreen>(lines);
    return *shown;
}

void BM_ResultZoomWheelNotch(benchmark::State &state)
{
    ResultOnScreen &shown = resultOnScreen(static_cast<std::size_t>(state.range(0)));
    vesk::PictureBox &box = shown.box();
    box.showWholeMap();
    // In and out by one notch of the wheel about a point off the centre.
    const QPointF pointer(Window.width() * 0.3, Window.height() * 0.6);
    bool in = true;
    for (auto _ : state) {
        box.zoomAbout(pointer, in ? 1.25 : 0.8);
        in = !in;
        benchmark::DoNotOptimize(box.shownImage().constBits());
    }
    box.showWholeMap();
}

void BM_ResultPanStep(benchmark::State &state)
{
    ResultOnScreen &shown = resultOnScreen(static_cast<std::size_t>(state.range(0)));
    vesk::PictureBox &box = shown.box();
    box.showWholeMap();
    box.zoomBy(2.0);
    // A middle-button drag moving 40 by 25 pixels between two redraws.
    const vesk::ViewTransform start = box.view();
    bool out = true;
    for (auto _ : state) {
        vesk::ViewTransform panned = start;
        if (out)
            panned.offset += QPointF(40, 25);
        box.setView(panned);
        out = !out;
        benchmark::DoNotOptimize(box.shownImage().constBits());
    }
    box.showWholeMap();
}

void BM_ResultColourMapRedraw(benchmark::State &state)
{
    ResultOnScreen &shown = resultOnScreen(static_cast<std::size_t>(state.range(0)));
    shown.box().showWholeMap();
    for (auto _ : state) {
        shown.window->drawItems(shown.colourMap);
        benchmark::DoNotOptimize(shown.box().shownImage().constBits());
    }
}

BENCHMARK(BM_ResultZoomWheelNotch)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultPanStep)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultColourMapRedraw)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return vesk::bench::runOffscreenBenchmarks(argc, argv);
}
