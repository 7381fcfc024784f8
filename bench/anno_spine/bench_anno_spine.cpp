// The repaint of a sagittal spine alignment analysis as a clinician looks at it: complete, the
// vertebra outlines shown and a result row pointed at, on a 1600 x 1000 display. It rebuilds
// the curves, the 22 outlines, the 24 values, the panel and the row's figure at every paint and
// should stay well inside a 60 Hz frame (a quarter of it, 4 ms). The same for the paints while
// the last point is placed.
// Google Benchmark
#include <benchmark/benchmark.h>
// Qt
#include <QApplication>
#include <QImage>
#include <QPainter>
// std
#include <memory>
#include <vector>
// Local
#include "offscreen_benchmarks.h"
#include "anno/core/anno_container.h"
#include "anno/spine/anno_sagittal_spine_alignment_analysis.h"
#include "platform/qpainter_graphics.h"

namespace {

// A straight spine tilted by atan(7 / 24) on a 640 x 800 image shown at 1.25 in the middle of
// the display: the femoral heads, the S1, L1, T1 and C2 endplates and the panel's point.
const std::vector<QPoint> kPoints = {{370, 70},  {330, 110}, {290, 70},  {390, 50},  {350, 90},
                                     {310, 50},  {276, 157}, {324, 143}, {318, 301}, {366, 287},
                                     {402, 589}, {450, 575}, {437, 709}, {485, 695}, {176, 400}};

void RepaintSagittalAnalysisWithARowHovered(benchmark::State &state)
{
    const platform::Rect display(400, 0, 1200, 1000), image(0, 0, 640, 800);
    CAnnoContainer container;
    auto analysis = std::make_unique<CAnnoSagittalSpineAlignmentAnalysis>();
    analysis->SetFont(QStringLiteral("Segoe UI"), 90, 0xFFFFFF);
    analysis->SetLine(0xFFFFFF, 2);
    analysis->SetPixelSpacing(0.5f, 0.5f);
    analysis->CopyPoints(kPoints);
    analysis->SetState(CAnno::StateIdle);
    analysis->SetShowSpineShape(1);
    auto *a = dynamic_cast<CAnnoSagittalSpineAlignmentAnalysis *>(container.AddAnnotation(std::move(analysis)));
    if (!a) {
        state.SkipWithError("no analysis");
        return;
    }
    QImage frame(1600, 1000, QImage::Format_RGB32);
    {
        // A first paint lays the panel out; then the mouse rests on the total length.
        QPainter painter(&frame);
        platform::QPainterGraphics graphics(painter);
        container.Draw(graphics, display, image);
    }
    if (a->RowRects.size() != 22) {
        state.SkipWithError("the panel has not 22 rows");
        return;
    }
    a->HitTest(a->RowRects.back().center(), display, image);
    for (auto _ : state) {
        frame.fill(Qt::black);
        QPainter painter(&frame);
        platform::QPainterGraphics graphics(painter);
        container.Draw(graphics, display, image);
    }
    if (a->GetHighlightBit() != 0x800000u)
        state.SkipWithError("the row was not highlighted");
}
BENCHMARK(RepaintSagittalAnalysisWithARowHovered)->Unit(benchmark::kMillisecond);

// The paint at each move of the pointer while C2's second point is placed: the curves, the
// outlines, the values and the panel, which looks for a place beside the spine clear of all of
// them. It too should stay inside a quarter of a 60 Hz frame.
void PaintSagittalAnalysisWhileTheLastPointIsPlaced(benchmark::State &state)
{
    const platform::Rect display(400, 0, 1200, 1000), image(0, 0, 640, 800);
    CAnnoSagittalSpineAlignmentAnalysis placing;
    placing.SetFont(QStringLiteral("Segoe UI"), 90, 0xFFFFFF);
    placing.SetLine(0xFFFFFF, 2);
    placing.SetPixelSpacing(0.5f, 0.5f);
    placing.CopyPoints(std::vector<QPoint>(kPoints.begin(), kPoints.begin() + 13));
    placing.SetState(CAnno::StateCollecting);
    QImage frame(1600, 1000, QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        frame.fill(Qt::black);
        QPainter painter(&frame);
        platform::QPainterGraphics graphics(painter);
        // The pointer wanders about the second point of C2's endplate (485, 695).
        const QPoint at(400 + 485 * 10 / 8 + step % 7, 1000 - 695 * 10 / 8 + step % 5);
        placing.DrawTrackingPoint(graphics, at.x(), at.y(), display, image);
        ++step;
    }
    if (placing.RowRects.size() != 22)
        state.SkipWithError("the panel has not 22 rows");
}
BENCHMARK(PaintSagittalAnalysisWhileTheLastPointIsPlaced)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
