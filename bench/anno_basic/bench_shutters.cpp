// A repaint of a 1600 x 1000 cell masked by a 5,000-point free-hand shutter and a polygon
// shutter, as the container draws shutters before every annotation. The budget is a quarter
// of a 60 Hz frame: 4 ms.
// Google Benchmark
#include <benchmark/benchmark.h>
// Qt
#include <QApplication>
#include <QImage>
#include <QPainter>
// std
#include <cmath>
// Local
#include "anno/basic/anno_shutter_poly.h"
#include "anno/core/anno_container.h"
#include "platform/qpainter_graphics.h"

namespace {

void BM_RepaintWithFreeHandAndPolygonShutters(benchmark::State &state)
{
    const platform::Rect display(0, 0, 1600, 1000), image(0, 0, 1600, 1000);
    CAnnoContainer container;
    auto stroke = std::make_unique<CAnnoShutterFreeDraw>();
    std::vector<QPoint> points;
    for (int i = 0; i < 5000; ++i) {
        // A wobbling loop, as a hand draws one.
        const double t = i * 2 * 3.141592653589793 / 5000;
        const double r = 380 + 25 * std::sin(t * 37);
        points.emplace_back(int(800 + 1.6 * r * std::cos(t)), int(500 + r * std::sin(t)));
    }
    stroke->CopyPoints(points);
    container.AddShutter(std::move(stroke));
    auto polygon = std::make_unique<CAnnoShutterPolygon>();
    polygon->CopyPoints({{100, 100}, {1500, 120}, {1400, 900}, {800, 980}, {150, 850}});
    polygon->MarkEnded();
    container.AddShutter(std::move(polygon));
    QImage target(1600, 1000, QImage::Format_RGB32);
    target.fill(Qt::gray);
    for (auto _ : state) {
        QPainter painter(&target);
        platform::QPainterGraphics graphics(painter);
        container.Draw(graphics, display, image);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_RepaintWithFreeHandAndPolygonShutters)->Unit(benchmark::kMillisecond);

} // namespace
