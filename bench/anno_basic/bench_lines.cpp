// Google Benchmark
#include <benchmark/benchmark.h>
// Qt
#include <QApplication>
#include <QImage>
#include <QPainter>
// std
#include <cmath>
#include <memory>
// Local
#include "anno/basic/anno_curve_line.h"
#include "anno/basic/anno_free_line.h"
#include "anno/basic/anno_grid_line.h"
#include "anno/basic/anno_line_registration.h"
#include "anno/core/anno_container.h"
#include "platform/qpainter_graphics.h"

namespace {

// A 1600 x 1000 display showing a 1600 x 1000 image: a 10 mm grid turned 30 degrees over the
// whole of it, a 50-point curve and a 20,000-point free-hand stroke.
void fill(CAnnoContainer &container, const platform::Rect &display, const platform::Rect &image)
{
    // Each annotation is configured before it is moved into the container, because the local
    // pointer is null after the move.
    auto grid = std::make_unique<CAnnoGridLine>();
    grid->SetPixelSpacing(0.2f, 0.2f);
    grid->SetSpacingInMM(10);
    grid->SetOrientationAngle(30);
    grid->SetLineTransparency(40);
    grid->AddPoint(QPoint(-1, -1), display, image);
    container.AddAnnotation(std::move(grid));

    auto curve = std::make_unique<CAnnoCurveLine>();
    std::vector<QPoint> control;
    // x runs from 100 to 1472 and y stays within 200 to 800, so every control point lies inside
    // the image.
    for (int i = 0; i < 50; ++i)
        control.emplace_back(100 + i * 28, 500 + int(300 * std::sin(i * 0.4)));
    curve->CopyPoints(control);
    curve->SetLine(0x00FFFF, 2);
    container.AddAnnotation(std::move(curve));

    auto stroke = std::make_unique<CAnnoFreeLine>();
    std::vector<QPoint> points;
    // The angle grows by 0.001 a point, about three turns in all, and a step moves x by at most
    // 0.6 pixels. Adding i % 7 keeps successive points from falling on the same pixel. x can go
    // down to -400, so part of the stroke lies left of the image.
    for (int i = 0; i < 20000; ++i)
        points.emplace_back(200 + int(600 * std::cos(i * 0.001)) + i % 7, 500 + int(400 * std::sin(i * 0.0013)));
    stroke->CopyPoints(points);
    stroke->SetLine(0xFF00FF, 1);
    container.AddAnnotation(std::move(stroke));
}

void RepaintLinesGridsAndCurves(benchmark::State &state)
{
    CAnnoContainer container;
    const platform::Rect display(0, 0, 1600, 1000), image(0, 0, 1600, 1000);
    // Filled once outside the loop, so building the points is not timed.
    fill(container, display, image);
    QImage frame(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        // Clearing is part of the measured time. The painter from the previous pass has already
        // been destroyed, so nothing is painting on the frame here.
        frame.fill(Qt::black);
        QPainter painter(&frame);
        platform::QPainterGraphics graphics(painter);
        container.Draw(graphics, display, image);
    }
}
BENCHMARK(RepaintLinesGridsAndCurves)->Unit(benchmark::kMillisecond);

} // namespace
