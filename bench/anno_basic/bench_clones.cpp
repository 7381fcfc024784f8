// The copies an image's measurements go through: a layout change or a second screen clones the
// image's lists, the real-size window copies them out and clones them back. 500 measurements read
// from their records (distances, angles, rectangles and ellipses), as an image's are, cloned
// whole into another list each time.
// Google Benchmark
#include <benchmark/benchmark.h>
// Qt
#include <QString>
// Local
#include "anno/basic/anno_angle.h"
#include "anno/basic/anno_basic_registration.h"
#include "anno/basic/anno_dist.h"
#include "anno/basic/anno_ellipse.h"
#include "anno/basic/anno_rect.h"
#include "anno/core/anno_container.h"

namespace {

// The records of `count` measurements spread over a 2048-pixel image, as the classes write them.
QString records(int count)
{
    QString list;
    for (int i = 0; i < count; ++i) {
        const int x = 40 + (i * 97) % 1900, y = 40 + (i * 61) % 1900;
        std::unique_ptr<CAnno> a;
        switch (i % 4) {
        case 0:
            a = std::make_unique<CAnnoDist>();
            a->CopyPoints(
                {{x, y}, {x + 80, y + 30}, {x + 40, y + 40}, {x + 90, y + 40}, {x + 40, y + 28}, {x + 90, y + 28}});
            break;
        case 1:
            a = std::make_unique<CAnnoAngle>();
            a->CopyPoints({{x, y},
                           {x + 60, y},
                           {x + 30, y + 50},
                           {x + 20, y + 20},
                           {x + 60, y + 20},
                           {x + 20, y + 8},
                           {x + 60, y + 8}});
            break;
        case 2:
            a = std::make_unique<CAnnoRect>();
            a->CopyPoints({{x, y}, {x + 70, y}, {x, y + 40}, {x + 70, y + 40}});
            break;
        default:
            a = std::make_unique<CAnnoEllipse>();
            a->CopyPoints({{x, y}, {x + 70, y}, {x, y + 40}, {x + 70, y + 40}});
            break;
        }
        a->SetLine(0x00FFFF, 2);
        list += a->ToString() + u';';
    }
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
