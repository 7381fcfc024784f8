// Maps one 3000 x 3000 12-bit frame to 8-bit display values three ways: our window kernel,
// DCMTK's own VOI window (DicomImage::setWindow + getOutputData), and a plain memcpy of the
// same source bytes as the floor. And the load of that frame from a file into an image's
// buffer (read, decode, first window), as opening it does.

#include <benchmark/benchmark.h>

// std
#include <cstring>
#include <memory>
#include <vector>
// DCMTK
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>
// Qt
#include <QTemporaryDir>
// Local
#include "model/instance_pixel_data.h"
#include "model/my_dicom_ds.h"
#include "model/pixel_kernels.h"

namespace {

constexpr int kSide = 3000;
constexpr double kCenter = 2048;
constexpr double kWidth = 1000;

const std::vector<uint16_t> &frame12()
{
    static const std::vector<uint16_t> frame = [] {
        std::vector<uint16_t> f(size_t(kSide) * kSide);
        uint32_t state = 12345;
        for (auto &v : f) {
            state = state * 1664525u + 1013904223u;
            v = uint16_t(state >> 20); // 12 bits
        }
        return f;
    }();
    return frame;
}

void addBytes(benchmark::State &state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 2);
}

// Arguments: threads the kernel may use (0: as many as it likes, GetKernelThreadCount), and
// 1 to force the table of every sample value that processors without AVX2 use.
void BM_WindowKernel12To8(benchmark::State &state)
{
    const auto &src = frame12();
    std::vector<uint8_t> dst(size_t(kSide) * kSide);
    const float low = float(kCenter - kWidth / 2);
    const float high = float(kCenter + kWidth / 2);
    SetKernelThreadLimit(int(state.range(0)));
    SetWindowKernelPath(state.range(1) ? WindowKernelPath::Table : WindowKernelPath::Auto);
    int turn = 0;
    for (auto _ : state) {
        const float shift = float(turn++ & 1);
        WindowU16ToU8(src.data(), dst.data(), 12, 8, kSide * 2, kSide, kSide, kSide, low + shift, high + shift);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    SetKernelThreadLimit(0);
    SetWindowKernelPath(WindowKernelPath::Auto);
    addBytes(state);
    state.counters["threads"] = state.range(0) ? double(state.range(0)) : double(GetKernelThreadCount());
}
BENCHMARK(BM_WindowKernel12To8)
    ->ArgNames({"threads", "table"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DcmtkSetWindowGetOutputData(benchmark::State &state)
{
    DcmDataset dataset;
    dataset.putAndInsertUint16(DCM_Rows, kSide);
    dataset.putAndInsertUint16(DCM_Columns, kSide);
    dataset.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    dataset.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    dataset.putAndInsertUint16(DCM_BitsAllocated, 16);
    dataset.putAndInsertUint16(DCM_BitsStored, 12);
    dataset.putAndInsertUint16(DCM_HighBit, 11);
    dataset.putAndInsertUint16(DCM_PixelRepresentation, 0);
    const auto &src = frame12();
    dataset.putAndInsertUint16Array(DCM_PixelData, src.data(), unsigned(src.size()));
    DicomImage image(&dataset, EXS_LittleEndianExplicit);
    if (image.getStatus() != EIS_Normal) {
        state.SkipWithError("DicomImage could not read the frame");
        return;
    }
    // Two windows by turns, so that no call can reuse the previous output.
    int turn = 0;
    for (auto _ : state) {
        image.setWindow(kCenter + (turn++ & 1), kWidth);
        const void *out = image.getOutputData(8);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    addBytes(state);
}
BENCHMARK(BM_DcmtkSetWindowGetOutputData)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpySameBytes(benchmark::State &state)
{
    const auto &src = frame12();
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * 2);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    addBytes(state);
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame as a file without a stored window, so that the first window is the values' range.
void BM_LoadFrameFromFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cr3000.dcm"));
    {
        DcmFileFormat file;
        DcmDataset *dataset = file.getDataset();
        dataset->putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.1");
        dataset->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.10.999.42.8.1");
        dataset->putAndInsertString(DCM_Modality, "CR");
        dataset->putAndInsertUint16(DCM_Rows, kSide);
        dataset->putAndInsertUint16(DCM_Columns, kSide);
        dataset->putAndInsertUint16(DCM_SamplesPerPixel, 1);
        dataset->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
        dataset->putAndInsertUint16(DCM_BitsAllocated, 16);
        dataset->putAndInsertUint16(DCM_BitsStored, 12);
        dataset->putAndInsertUint16(DCM_HighBit, 11);
        dataset->putAndInsertUint16(DCM_PixelRepresentation, 0);
        const auto &src = frame12();
        dataset->putAndInsertUint16Array(DCM_PixelData, src.data(), unsigned(src.size()));
        if (file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).bad()) {
            state.SkipWithError("the file could not be written");
            return;
        }
    }
    for (auto _ : state) {
        CMyDicomDS dataSet;
        _INSTANCE_PIXEL_DATA_ pixels;
        pixels.Deferred = 0;
        if (dataSet.LoadFile(path) != 0 || !pixels.LoadPixelData(&dataSet)) {
            state.SkipWithError("the file could not be loaded");
            return;
        }
        benchmark::DoNotOptimize(pixels.Pixels.data());
        benchmark::ClobberMemory();
    }
    addBytes(state);
}
BENCHMARK(BM_LoadFrameFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
