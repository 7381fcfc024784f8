// Google Benchmark
#include <benchmark/benchmark.h>
// Qt
#include <QApplication>
#include <QImage>
#include <QPainter>
// std
#include <memory>
// Local
#include "offscreen_benchmarks.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_ex.h"
#include "anno/core/anno_geometry.h"
#include "drawn_test_anno.h"
#include "../view_cell/twelve_bit_image.h"
#include "model/instance_attribute_info.h"
#include "platform/qpainter_graphics.h"
#include "view/cell/ui_instance_base.h"

namespace {

// A measured length as the distance tool draws one: the line, its handles when selected, and
// a label box with a curved leader.
class LabelledLine : public DrawnTestAnno<CAnnoEx> {
public:
    LabelledLine(QPoint a, QPoint b, bool selected)
        : DrawnTestAnno(AnnoDist)
    {
        CopyPoints({a, b});
        SetSelected(selected);
        SetLine(0x00FFFF, 2);
        SetFont(QStringLiteral("Segoe UI"), 90, 0x000000);
        SetPixelSpacing(0.35f, 0.35f);
    }
    bool OnDraw(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i) override
    {
        if (!annogeometry::IsValidRect(d) || !annogeometry::IsValidRect(i))
            return false;
        const QPointF a = annogeometry::ImageToScreenPointF(Points[0].x(), Points[0].y(), d, i);
        const QPointF b = annogeometry::ImageToScreenPointF(Points[1].x(), Points[1].y(), d, i);
        DrawStyledLineF(g, a, b, 0);
        const QPointF middle = GetMidPointF(a, b);
        DrawLabelBoxF(g, middle, middle + QPointF(40, -25), FormatDistanceF(Points[0], Points[1]));
        return true;
    }
};

// n labelled lines spread over a 512 x 512 image, every tenth one selected.
void addLines(CAnnoContainer &c, int n)
{
    for (int k = 0; k < n; ++k) {
        const QPoint a(20 + (k * 37) % 440, 20 + (k * 53) % 440);
        c.AddAnnotation(std::make_unique<LabelledLine>(a, a + QPoint(30 + k % 40, 15 - k % 30), k % 10 == 0));
    }
}

// A repaint of a 1600 x 1000 cell showing a 512 x 512 image and its annotations: the image
// is not rendered again (a paint after a hover or a selection). Aim: under 8 ms with 200
// labelled annotations, half a frame at 60 Hz; the row with 0 is the cell alone.
void RepaintCellWithAnnotations(benchmark::State &state)
{
    std::unique_ptr<CInstance> image = twelveBitImage(512);
    image->GetAttributeInfo()->objectKind = 1;
    auto *container = dynamic_cast<CAnnoContainer *>(image->GetAnnoContainer());
    addLines(*container, int(state.range(0)));
    CUIInstanceBase cell;
    cell.GetDisplayStatus().windowFlag = 1;
    cell.resize(1600, 1000);
    cell.RecalcLayout();
    cell.AttachInstance(image.get());
    QImage frame(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        cell.Paint(frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    cell.DetachInstance();
}
BENCHMARK(RepaintCellWithAnnotations)->ArgName("annotations")->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

// The annotation layer alone over a 1600 x 1000 buffer, as the cell calls it.
void AnnotationLayer(benchmark::State &state)
{
    CAnnoContainer container;
    addLines(container, int(state.range(0)));
    QImage frame(1600, 1000, QImage::Format_RGB32);
    frame.fill(Qt::black);
    const platform::Rect display(300, 0, 1300, 1000), image(0, 0, 512, 512);
    for (auto _ : state) {
        QPainter painter(&frame);
        platform::QPainterGraphics graphics(painter);
        container.Draw(graphics, display, image);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AnnotationLayer)->ArgName("annotations")->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv, [] { CAnnoContainer::InstallAsModelContainer(); });
}
