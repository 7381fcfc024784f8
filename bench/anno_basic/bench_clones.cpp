// The copies an image's measurements go through: a layout change or a second screen clones the
// image's lists, the real-size window copies them out and clones them back. 500 measurements read
// from their records (distances, angles, rectangles and ellipses), as an image's are, cloned
// whole into another list each time.
// Google Benchmark
#include <benchmark/benchmark.h>
// Qt
#include <QString>
// Local
#include "anno/basic/anno_basic_registration.h"
#include "anno/core/anno_container.h"
#include "spread_measurements.h"

namespace {

// The records of `count` measurements spread over a 2048-pixel image, as the classes write them.
QString records(int count)
{
    QString list;
    for (std::unique_ptr<CAnno> &a : benchanno::spreadMeasurements(count))
        list += a->ToString() + u';';
    return list;
}

void CloneMeasurements500(benchmark::State &state)
{
    RegisterBasicAnnotations();
    CAnnoContainer image;
    image.SetPixelSpacing(0.2f, 0.2f);
    image.LoadAnnotations(records(500));
    if (image.GetAnnotationCount() != 500)
        state.SkipWithError("the records did not load");
    for (auto _ : state) {
        CAnnoContainer other;
        other.CloneAnnotationsFrom(image);
        benchmark::DoNotOptimize(other.GetAnnotationCount());
    }
    state.SetItemsProcessed(state.iterations() * 500);
    state.SetLabel("the 500 measurements of an image cloned into another list");
}
BENCHMARK(CloneMeasurements500)->Unit(benchmark::kMicrosecond);

} // namespace
