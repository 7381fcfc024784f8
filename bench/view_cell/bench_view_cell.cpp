// Google Benchmark
#include <benchmark/benchmark.h>
// Qt
#include <QApplication>
#include <QImage>
// std
#include <memory>
// Local
#include "offscreen_benchmarks.h"
#include "app/image_layouts.h"
#include "app/style_info.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/pixel_kernels.h"
#include "view/cell/cell_owners.h"
#include "view/cell/ui_instance_base.h"
#include "twelve_bit_image.h"

namespace {

struct Scene {
    std::unique_ptr<CInstance> image;
    CUIInstanceBase cell;
    QImage frame;

    Scene(int imageSize, QSize cellSize, int interpolation)
        : image(twelveBitImage(imageSize)), frame(cellSize, QImage::Format_RGB32)
    {
        cell.GetDisplayStatus().windowFlag = 1;
        cell.resize(cellSize);
        cell.RecalcLayout();
        cell.AttachInstance(image.get());
        cell.GetDisplayStatus().interpolationFlag = interpolation ? 1 : 0;
        cell.GetDisplayStatus().interpolationMode = interpolation;
    }
};

// A window/level drag step: new window, buffer rendered again, cell painted. Aim: one frame at
// 60 Hz (16 ms) for a 3000 x 3000 image fitted into 1600 x 1000.
void WindowChangeAndRepaint(benchmark::State &state)
{
    Scene scene(int(state.range(0)), QSize(1600, 1000), int(state.range(1)));
    SetKernelThreadLimit(int(state.range(2)));
    _IMAGE_PIXEL_INFO_ window = *scene.cell.GetImageGeometry();
    int step = 0;
    for (auto _ : state) {
        window.WindowLow = float(500 + (step % 50) * 10);
        window.WindowHigh = float(2500 + (step % 50) * 10);
        ++step;
        scene.cell.SetWindowLevel(window);
        scene.cell.Paint(scene.frame);
        benchmark::DoNotOptimize(scene.frame.constBits());
    }
    SetKernelThreadLimit(0);
    state.SetItemsProcessed(state.iterations());
}
// Interpolation 0 none, 1 bilinear, 2 bicubic; threads: the kernel threads' cap (0 none).
BENCHMARK(WindowChangeAndRepaint)
    ->ArgNames({"size", "interpolation", "threads"})
    ->Args({3000, 0, 0})
    ->Args({3000, 1, 0})
    ->Args({3000, 2, 0})
    ->Args({3000, 1, 1})
    ->Args({3000, 2, 1})
    ->Args({512, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The measured step apart from the set-up's, so that a profile of the benchmark can count it
// alone (callgrind --toggle-collect).
[[gnu::noinline]] void measuredFirstPaint(CUIInstanceBase &cell, CInstance *image, QImage &frame)
{
    cell.AttachInstance(image);
    cell.Paint(frame);
}

// An image shown in a cell of 1600 x 1000 and painted the first time, as at the start of the
// program: the buffer made and windowed, the image fitted and drawn. Two images of the size in
// turn, so that each step attaches one anew.
void FirstPaint(benchmark::State &state)
{
    const int size = int(state.range(0));
    std::unique_ptr<CInstance> images[2] = {twelveBitImage(size), twelveBitImage(size)};
    CUIInstanceBase cell;
    cell.GetDisplayStatus().windowFlag = 1;
    cell.resize(1600, 1000);
    cell.RecalcLayout();
    QImage frame(1600, 1000, QImage::Format_RGB32);
    // The first paint of the process lays its fonts out: not the image's.
    cell.AttachInstance(images[1].get());
    cell.Paint(frame);
    int step = 0;
    for (auto _ : state) {
        measuredFirstPaint(cell, images[step++ % 2].get(), frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    cell.DetachInstance();
}
BENCHMARK(FirstPaint)->ArgName("size")->Arg(512)->Arg(3000)->Unit(benchmark::kMillisecond);

// A zoom or pan step: no render, layout and paint only.
void ZoomAndRepaint(benchmark::State &state)
{
    Scene scene(int(state.range(0)), QSize(1600, 1000), 0);
    int step = 0;
    for (auto _ : state) {
        scene.cell.SetZoom(1.0 + (step++ % 20) * 0.1);
        scene.cell.Paint(scene.frame);
        benchmark::DoNotOptimize(scene.frame.constBits());
    }
}
BENCHMARK(ZoomAndRepaint)->ArgName("size")->Arg(3000)->Unit(benchmark::kMillisecond);

// The study around a cell in the cross-reference view, with its lines and the 3-D cursor shown.
class CrossStudy : public QWidget, public CellStudyOwner {
public:
    int GetViewMode() const override { return 30; }
    int GetInitialFitRule() const override { return 0; }
    bool IsCinePlaying() const override { return false; }
    QString TranslateText(const QString &text) const override { return text; }
    void ForgetHoveredCell(CUIInstanceBase *) override { }
    QSize GetFirstCellSize() const override { return size(); }
    bool IsCrossReferenceLinesOn() const override { return true; }
    bool IsSecondCrossReferenceOn() const override { return true; }
    int GetCurrentSourceIndex() const override { return 1; }
};

// Cine playback of a 100-frame 512 x 512 12-bit series with every overlay of the cell on:
// switch to the next frame (render into the display buffer) and paint. Aim: the fastest
// rate, 99 frames a second, leaves 10.1 ms a frame.
void FrameSwitchWithOverlays(benchmark::State &state)
{
    const int cellSize = int(state.range(0));
    _STYLE_INFO_ style;
    style.Reset();
    CrossStudy study;
    study.resize(cellSize, cellSize);
    std::unique_ptr<CInstance> series = twelveBitImage(512);
    for (int f = 1; f < 100; ++f)
        series->AddFrame(twelveBitImage(512).release());
    for (CInstance *frame : std::vector<CInstance *> {series.get()}) {
        _INSTANCE_ATTRIBUTE_INFO_ &r = *frame->GetAttributeInfo();
        r.objectKind = 1;
        r.pixelSpacing[0] = r.pixelSpacing[1] = 0.7;
        const double axial[6] = {1, 0, 0, 0, 1, 0};
        std::copy(axial, axial + 6, r.imageOrientation);
        r.keyImageFlag = 1;
        for (int corner = 0; corner < 4; ++corner)
            for (int line = 0; line < 8; ++line)
                r.displayTexts(corner).push_back(
                    IMAGE_TEXT {0x00100010, QString(), QStringLiteral("Line %1 of a corner").arg(line)});
        r.displayTexts(3) = {IMAGE_TEXT {0x11110006, QString(), QStringLiteral("W 286326791 L 286326792")},
                             IMAGE_TEXT {0x11110003, QString(), QStringLiteral("Z 286326787")},
                             IMAGE_TEXT {0x11110009, QString(), QStringLiteral("286326793")}};
    }
    for (CInstance *frame : series->GetFrameList())
        frame->GetAttributeInfo()->CopyFrom(*series->GetAttributeInfo());
    auto *cell = new CUIInstanceBase(&study);
    cell->SetStyleRecord(&style);
    cell->GetDisplayStatus().windowFlag = 1;
    cell->Create(&study, nullptr);
    cell->setGeometry(0, 0, cellSize, cellSize);
    cell->RecalcLayout();
    cell->AttachInstance(series.get());
    cell->GetDisplayStatus().selected = cell->GetDisplayStatus().active = 1;
    cell->GetDisplayStatus().crossLine = {1, -1, {0, 100}, {512, 300}};
    for (int i = 0; i < 20; ++i)
        cell->GetDisplayStatus().crossLines.push_back({1, -1, {0.5f, 20.0f * i}, {511.5f, 20.0f * i + 5}});
    cell->GetDisplayStatus().secondCrossPoint = QPoint(256, 256);
    QImage frame(cellSize, cellSize, QImage::Format_RGB32);
    int index = 0;
    for (auto _ : state) {
        cell->SwitchToFrame(index % 100 - 1);
        ++index;
        cell->Paint(frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetItemsProcessed(state.iterations());
    delete cell;
}
BENCHMARK(FrameSwitchWithOverlays)->ArgName("cell")->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
