// The hover hit test that runs on every mouse move with the button up, over an image carrying
// 500 measurements (distances, angles, rectangles and ellipses spread over a 2048-pixel image):
// it has to stay well under a millisecond per move.
// Google Benchmark
#include <benchmark/benchmark.h>
// Qt
#include <QApplication>
// Local
#include "anno/core/anno_container.h"
#include "spread_measurements.h"

namespace {

const platform::Rect kDisplay(0, 0, 1024, 1024);
const platform::Rect kImage(0, 0, 2048, 2048);

void fill(CAnnoContainer &c, int count)
{
    c.SetPixelSpacing(0.2f, 0.2f);
    for (std::unique_ptr<CAnno> &a : benchanno::spreadMeasurements(count))
        c.AddAnnotation(std::move(a));
}

void BM_HoverHitTest500(benchmark::State &state)
{
    CAnnoContainer c;
    fill(c, 500);
    int i = 0;
    for (auto _ : state) {
        // A pointer wandering over the display, mostly between the measurements.
        const QPoint at((i * 37) % 1024, (i * 53) % 1024);
        c.OnMouseMove({0, at, kDisplay, kImage, nullptr});
        benchmark::DoNotOptimize(c.GetCurrentTool());
        ++i;
    }
    state.SetLabel("one mouse move over 500 annotations");
}
BENCHMARK(BM_HoverHitTest500)->Unit(benchmark::kMicrosecond);

} // namespace
