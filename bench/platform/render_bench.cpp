// Redrawing a generated street map of 100,000 lines at a view, as a zoom, a
// pan or a colour map redraws it: every line 3 pixels wide in its palette
// colour, into an image the size of a maximised map window.
#include "mapgen/street_map_generator.h"
#include "maps/syntax_palette.h"
#include "platform/drawing_record.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

namespace {

const vesk::DrawingRecord &colourMap(std::size_t lines, QRectF &bounds)
{
    static vesk::DrawingRecord record;
    static QRectF recordBounds;
    if (record.isEmpty()) {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(0, 1);
        for (const vesk::AxialLine &l : vesk::generateStreetMap(lines)) {
            vesk::DrawingRecord::Stroke stroke;
            stroke.from = QPointF(l.x1 / 15, l.y1 / 15);
            stroke.to = QPointF(l.x2 / 15, l.y2 / 15);
            const vesk::Rgb c = vesk::paletteColour(value(random));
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
    const QSize window(1200, 900);
    vesk::ViewTransform view = vesk::ViewTransform::fitting(bounds, QSizeF(window));
    view = view.zoomedAbout(QPointF(600, 450), zoom);
    QImage image(window, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        record.render(painter, view, window, true);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["lines"] = static_cast<double>(record.size());
}

void BM_RenderWholeMap(benchmark::State &state) { renderAt(state, 1.0); }
void BM_RenderZoomed8x(benchmark::State &state) { renderAt(state, 8.0); }

BENCHMARK(BM_RenderWholeMap)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderZoomed8x)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
