// Memory of the study list's records against DCMTK's for the same DICOMDIR:
//   - BM_RecordMemory/40000: what DCMTK's DcmDicomDir takes to load the 40,000-image medium
//     (bench_medium.h), at its peak and kept after, and the same for the study list's read of
//     the file into its entries; their ratios.
//   - BM_HugeDicomDir/1000000: a crafted DICOMDIR of a million image records
//     (media::writeFlatDicomDir): the file's size, the peak resident memory the read adds, the heap
//     its entries keep, and the peak against the file's size.
// Heap figures are malloc's bytes in use (mallinfo2); the peak is the kernel's high-water mark
// of resident memory (VmHWM, reset before the read through /proc/self/clear_refs).

#include <benchmark/benchmark.h>

// std
#include <algorithm>
#include <malloc.h>
// Qt
#include <QFile>
#include <QTemporaryDir>
// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdicdir.h>
// Local
#include "app/date_time_format.h"
#include "bench_medium.h"
#include "dicomdir_media.h"
#include "../process_memory.h"
#include "frames/studylist/dicom_dir_reader.h"

namespace {

using benchmemory::resetPeak;
using benchmemory::statusKiB;

constexpr double kMiB = 1024.0 * 1024.0;

double heapInUse()
{
    malloc_trim(0);
    return double(mallinfo2().uordblks);
}


std::size_t readInto(DicomItemList &list, const QString &location)
{
    DicomDirReader reader;
    reader.SetResultList(&list);
    reader.SetLocation(location);
    reader.LoadDicomDir(nullptr);
    return list.size();
}

void BM_RecordMemory(benchmark::State &state)
{
    const Medium &m = medium(int(state.range(0)));
    if (m.dicomDir.isEmpty()) {
        state.SkipWithError("no DICOMDIR");
        return;
    }
    InitDateTimeFormats();
    const QByteArray path = QFile::encodeName(m.dicomDir);
    double dcmtk = 0, dcmtkPeak = 0, list = 0, listPeak = 0;
    std::size_t entries = 0;
    for (auto _ : state) {
        {
            const double before = heapInUse();
            const double rss = statusKiB("VmRSS:");
            resetPeak();
            DcmDicomDir dir(path.constData());
            dcmtkPeak = (statusKiB("VmHWM:") - rss) * 1024.0;
            dcmtk = heapInUse() - before;
        }
        {
            DicomItemList items;
            const double before = heapInUse();
            const double rss = statusKiB("VmRSS:");
            resetPeak();
            entries = readInto(items, m.dicomDir);
            listPeak = (statusKiB("VmHWM:") - rss) * 1024.0;
            list = heapInUse() - before;
        }
    }
    state.counters["entries"] = double(entries);
    state.counters["dcmtk_MiB"] = dcmtk / kMiB;
    state.counters["dcmtk_peak_MiB"] = dcmtkPeak / kMiB;
    state.counters["list_MiB"] = list / kMiB;
    state.counters["list_peak_MiB"] = listPeak / kMiB;
    // What the study list's read takes at its peak against what DCMTK's load takes.
    state.counters["peak_per_dcmtk"] = dcmtkPeak > 0 ? listPeak / dcmtkPeak : 0;
    state.counters["kept_per_dcmtk"] = dcmtk > 0 ? list / dcmtk : 0;
}
BENCHMARK(BM_RecordMemory)->Arg(40000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HugeDicomDir(benchmark::State &state)
{
    InitDateTimeFormats();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DICOMDIR"));
    const qint64 size = media::writeFlatDicomDir(path, int(state.range(0)));
    if (size <= 0) {
        state.SkipWithError("the DICOMDIR could not be written");
        return;
    }
    double peak = 0, kept = 0;
    std::size_t entries = 0;
    for (auto _ : state) {
        DicomItemList items;
        const double heapBefore = heapInUse();
        const double rssBefore = statusKiB("VmRSS:");
        resetPeak();
        entries = readInto(items, path);
        peak = (statusKiB("VmHWM:") - rssBefore) * 1024.0;
        kept = heapInUse() - heapBefore;
    }
    state.counters["entries"] = double(entries);
    state.counters["file_MiB"] = double(size) / kMiB;
    state.counters["peak_MiB"] = peak / kMiB;
    state.counters["kept_MiB"] = kept / kMiB;
    state.counters["peak_per_file"] = peak / double(size);
}
BENCHMARK(BM_HugeDicomDir)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
