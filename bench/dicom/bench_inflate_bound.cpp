// What a deflated file takes of the memory against the same image uncompressed, and what a
// file that holds more than the viewer opens costs to refuse. The files are written on first
// use (deflated ones as zlib's output for one mebibyte of zeros, repeated):
//   volume8:  a blank 512 x 512 x 300 image of 8 bits (75 MB of pixel data);
//   volume16: a blank 512 x 512 x 240 image of 16 bits (120 MiB);
//   past:     one value of 1.5 GB of zeros, deflated (refused);
//   four:     four values of 300 MiB of zeros, deflated (refused at the fourth).
// Arguments: the volume (0 the 8-bit one, 1 the 16-bit one), deflated (1) or not (0). The
// counters give the process's resident peak over what it held before the step, for the load
// alone and for the load with every frame decoded and kept, as a cell showing the volume keeps
// them.

#include <benchmark/benchmark.h>

// std
#include <malloc.h>
#include <vector>
// Qt
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

// Local
#include "../../tests/platform/dicom/deflated_fixtures.h"
#include "../process_memory.h"
#include "platform/dicom/dicom_data_set.h"
#include "platform/dicom/frame_decoder.h"
#include "platform/dicom/prefetched_file.h"
#include "platform/dicom/sequence_nesting.h"

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

const deflated::Image kVolumes[] = {{512, 512, 300, 8}, {512, 512, 240, 16}};

const QString &volumeFile(int volume, bool deflate)
{
    static QString paths[2][2];
    QString &path = paths[volume][deflate ? 1 : 0];
    if (path.isEmpty())
        path = deflated::blankVolume(folder().filePath(QStringLiteral("volume%1-%2.dcm").arg(volume).arg(deflate)),
                                     kVolumes[volume], deflate);
    return path;
}

void BM_BlankVolumeMemory(benchmark::State &state)
{
    const int volume = int(state.range(0));
    const bool deflate = state.range(1) != 0;
    const QString &path = volumeFile(volume, deflate);
    if (path.isEmpty()) {
        state.SkipWithError("the volume could not be written");
        return;
    }
    double loadPeak = 0, framesPeak = 0;
    for (auto _ : state) {
        // What an earlier row or iteration freed goes back to the system first.
        malloc_trim(0);
        const double before = benchmemory::statusMiB("VmRSS:");
        benchmemory::resetPeak();
        platform::dicom::DicomDataSet dataSet;
        if (dataSet.load(path) != platform::dicom::DicomDataSet::Ok) {
            state.SkipWithError("the volume did not open");
            return;
        }
        loadPeak = benchmemory::statusMiB("VmHWM:") - before;
        platform::dicom::FrameDecoder decoder(dataSet);
        std::vector<platform::dicom::DecodedFrame> frames(std::size_t(kVolumes[volume].frames));
        for (int frame = 0; frame < kVolumes[volume].frames; ++frame)
            benchmark::DoNotOptimize(decoder.decode(frame, frames[std::size_t(frame)]));
        framesPeak = benchmemory::statusMiB("VmHWM:") - before;
    }
    state.counters["load_peak_MiB"] = loadPeak;
    state.counters["frames_peak_MiB"] = framesPeak;
    state.counters["file_MiB"] = double(QFileInfo(path).size()) / (1024 * 1024);
}
BENCHMARK(BM_BlankVolumeMemory)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RefusePastTheBound(benchmark::State &state)
{
    static const QString path = deflated::zerosFile(folder().filePath(QStringLiteral("past.dcm")),
                                                    deflated::metaHeaderOf(deflated::kDeflatedUid), {1536});
    if (path.isEmpty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        const double before = benchmemory::statusMiB("VmRSS:");
        benchmemory::resetPeak();
        platform::dicom::DicomDataSet dataSet;
        benchmark::DoNotOptimize(dataSet.load(path));
        peak = benchmemory::statusMiB("VmHWM:") - before;
    }
    state.counters["peak_added_MiB"] = peak;
}
BENCHMARK(BM_RefusePastTheBound)->Unit(benchmark::kMillisecond)->Iterations(2);

// A file the viewer refuses at the fourth of four deflated values of 300 MiB, each within the
// bound: the walk that refuses it inflates the first three. Argument 0: that walk alone;
// 1: the file opened as the viewer opens the file it was started on, read ahead on a thread of
// its own, then loaded by the open run (the refusal taken from the reading ahead).
[[gnu::noinline]] int measuredWalk(const QString &path)
{
    return int(platform::dicom::scanFileNesting(path).inflatesTooFar());
}
[[gnu::noinline]] int measuredOpen(const QString &path)
{
    const platform::dicom::PrefetchedFile ahead(path);
    ahead.waitRead();
    platform::dicom::DicomDataSet dataSet;
    return dataSet.load(path);
}

void BM_RefuseFourValues(benchmark::State &state)
{
    static const QString path
        = deflated::zerosFile(folder().filePath(QStringLiteral("four.dcm")),
                              deflated::metaHeaderOf(deflated::kDeflatedUid), {300, 300, 300, 300});
    if (path.isEmpty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    const bool asOpened = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(asOpened ? measuredOpen(path) : measuredWalk(path));
}
BENCHMARK(BM_RefuseFourValues)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
