// Google Benchmark
#include <benchmark/benchmark.h>
// Qt
#include <QApplication>
#include <QImage>
// std
#include <memory>
// Local
#include "model/instance.h"
#include "model/instance_pixel_data.h"
#include "model/pixel_kernels.h"
#include "view/cell/ui_instance_base.h"

namespace {

// A 12-bit grey image of the given size with a gradient in both directions.
std::unique_ptr<CInstance> twelveBitImage(int size)
{
    auto instance = std::make_unique<CInstance>(0, nullptr);
    _INSTANCE_PIXEL_DATA_ *pixels = instance->GetPixelData();
    pixels->Deferred = 0;
    pixels->SetImageFormat(size, size, 12, 1);
    pixels->Info.Photometric = kPhotometricMonochrome2;
    pixels->Pixels.resize(size_t(size) * size * 2);
    auto *samples = reinterpret_cast<uint16_t *>(pixels->Pixels.data());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            samples[size_t(y) * size + x] = uint16_t(((x + y) * 4095) / (2 * size));
    pixels->LoadedInfo = pixels->Info;
    pixels->Loaded = 1;
    return instance;
}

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

} // namespace

int main(int argc, char **argv)
{
    // Widgets need a platform; a benchmark never needs a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
