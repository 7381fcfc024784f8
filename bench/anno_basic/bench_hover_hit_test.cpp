// The hover hit test that runs on every mouse move with the button up, over an image carrying
// 500 measurements (distances, angles, rectangles and ellipses spread over a 2048-pixel image):
// it has to stay well under a millisecond per move.
// Google Benchmark
#include <benchmark/benchmark.h>
// Qt
#include <QApplication>
// Local
#include "anno/basic/anno_angle.h"
#include "anno/basic/anno_dist.h"
#include "anno/basic/anno_ellipse.h"
#include "anno/basic/anno_rect.h"
#include "anno/core/anno_container.h"

namespace {

const platform::Rect kDisplay(0, 0, 1024, 1024);
const platform::Rect kImage(0, 0, 2048, 2048);

void fill(CAnnoContainer &c, int count)
{
    c.SetPixelSpacing(0.2f, 0.2f);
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
        c.AddAnnotation(std::move(a));
    }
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
