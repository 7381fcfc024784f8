// Reads a DICOMDIR of 20,000 and of 40,000 image records two ways: the study list's
// reader (load, record walk, texts, file ID checks, entries) and DCMTK's bare loadFile of
// the same file as the floor (the medium: bench_medium.h).

#include <benchmark/benchmark.h>

// Qt
#include <QFile>
// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdicdir.h>
#include <dcmtk/dcmdata/dcfilefo.h>
// Local
#include "app/date_time_format.h"
#include "bench_medium.h"
#include "frames/studylist/dicom_dir_reader.h"

namespace {

void BM_BareLoadFile(benchmark::State &state)
{
    const Medium &m = medium(int(state.range(0)));
    if (m.dicomDir.isEmpty()) {
        state.SkipWithError("no DICOMDIR");
        return;
    }
    const QByteArray path = QFile::encodeName(m.dicomDir);
    for (auto _ : state) {
        DcmFileFormat file;
        benchmark::DoNotOptimize(file.loadFile(path.constData()).good());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareLoadFile)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();

// DCMTK's own DICOMDIR class: the file loaded and its records built as a tree.
void BM_BareDcmDicomDir(benchmark::State &state)
{
    const Medium &m = medium(int(state.range(0)));
    if (m.dicomDir.isEmpty()) {
        state.SkipWithError("no DICOMDIR");
        return;
    }
    const QByteArray path = QFile::encodeName(m.dicomDir);
    for (auto _ : state) {
        DcmDicomDir dir(path.constData());
        benchmark::DoNotOptimize(dir.error().good());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareDcmDicomDir)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadDicomDir(benchmark::State &state)
{
    const Medium &m = medium(int(state.range(0)));
    if (m.dicomDir.isEmpty()) {
        state.SkipWithError("no DICOMDIR");
        return;
    }
    InitDateTimeFormats();
    std::size_t entries = 0;
    for (auto _ : state) {
        DicomItemList list;
        DicomDirReader reader;
        reader.SetResultList(&list);
        reader.SetLocation(m.dicomDir);
        reader.LoadDicomDir(nullptr);
        entries = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_ReadDicomDir)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
